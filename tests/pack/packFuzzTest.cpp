// The graphics pack, pack image and editor data harnesses' targets on the inputs they
// once failed on and on their seeds, in the normal test build.

#include <gtest/gtest.h>

#include "tests/fuzz/fuzzTargets.h"
#include "tests/fuzz/regressionInputs.h"
#include "tests/support/inesImage.h"

namespace {

using target = std::string (*)(const uint8_t*, size_t);

void replay(const std::string& harness, target run) {
    const std::vector<std::string> files = regressionInputs(harness);
    ASSERT_FALSE(files.empty()) << "no regression inputs for " << harness;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> input = readFileBytes(file);
        EXPECT_EQ(run(input.data(), input.size()), "");
    }
}

void runSeeds(const std::vector<std::vector<uint8_t>>& seeds, target run) {
    ASSERT_FALSE(seeds.empty());
    for (size_t i = 0; i < seeds.size(); ++i) EXPECT_EQ(run(seeds[i].data(), seeds[i].size()), "") << "seed " << i;
}

TEST(fuzzRegressions, graphicsPack) { replay("pack", fuzzGraphicsPack); }
TEST(fuzzRegressions, packImage) { replay("image", fuzzPackImage); }
TEST(fuzzRegressions, editorData) { replay("editor", fuzzEditorData); }
TEST(fuzzSeeds, graphicsPack) { runSeeds(graphicsPackSeeds(), fuzzGraphicsPack); }
TEST(fuzzSeeds, packImage) { runSeeds(packImageSeeds(), fuzzPackImage); }
TEST(fuzzSeeds, editorData) { runSeeds(editorDataSeeds(), fuzzEditorData); }

}  // namespace
