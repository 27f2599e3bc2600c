/*
 * Checks formatScreenName: the time text, X, then the frame number zero-padded to thirteen digits.
 * Also checks nearestSourceIndexes: the samples show output index i mapping to i × source / output
 * rounded down, and the map never decreases.
 */
#include <gtest/gtest.h>

#include "video/capture.h"

namespace {

TEST(captureNames, timeThenFrameInThirteenDigits) {
    EXPECT_EQ(formatScreenName("20240601102030", 4711), "20240601102030X0000000004711");
    EXPECT_EQ(formatScreenName("20240601102030", 0), "20240601102030X0000000000000");
    // The largest 32-bit value takes ten digits, leaving three zeros of padding.
    EXPECT_EQ(formatScreenName("20240601102030", 4294967295u), "20240601102030X0004294967295");
}

TEST(captureNames, nearestNeighbourMaps) {
    const struct {
        int32_t output, source;
        std::vector<std::pair<int32_t, int32_t>> samples;  // output index -> source index
    } cases[] = {
        {240, 480, {{0, 0}, {1, 2}, {100, 200}, {239, 478}}},
        {256, 512, {{0, 0}, {1, 2}, {255, 510}}},
        {240, 200, {{0, 0}, {1, 0}, {6, 5}, {239, 199}}},   // r x 200 / 240
        {256, 300, {{0, 0}, {1, 1}, {128, 150}, {255, 298}}},  // c x 300 / 256
        {256, 256, {{0, 0}, {255, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.output << " from " << c.source);
        std::vector<int32_t> map = nearestSourceIndexes(c.output, c.source);
        ASSERT_EQ(map.size(), size_t(c.output));
        for (auto [out, source] : c.samples) EXPECT_EQ(map[size_t(out)], source);
        // Neighbouring indexes may repeat when shrinking but never go back.
        for (size_t i = 1; i < map.size(); ++i) EXPECT_LE(map[i - 1], map[i]);
    }
}

}  // namespace
