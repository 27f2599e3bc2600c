/*
 * Tests stateWriter and stateReader through a sample struct whose stateFields template runs one
 * field list for both writing and reading, so both directions share one order. The first test
 * checks the little-endian byte layout and a round trip; the second checks that a short buffer, a
 * flag other than 0 or 1, and a NaN float each leave the reader invalid.
 */
#include <gtest/gtest.h>

#include "core/stateIo.h"

namespace {

struct sample {
    uint8_t a = 0;
    uint8_t f = 0;
    int16_t s = 0;
    uint32_t w = 0;
    float r = 0;
    // Five fields in this order take 1 + 1 + 2 + 4 + 4 = 12 bytes.
    template <class Io> void stateFields(Io& io) { io.u8(a); io.flag(f); io.i16(s); io.u32(w); io.f32(r); }
};

TEST(stateIo, roundTripIsLittleEndian) {
    sample in{7, 1, -2, 0x11223344, 1.5f};
    stateWriter w;
    in.stateFields(w);
    ASSERT_EQ(w.data.size(), 12u);
    // -2 as an int16 is 0xFFFE, stored low byte first at offsets 2 and 3; the u32 follows at 4
    // with 0x44 first.
    EXPECT_EQ(w.data[2], 0xFE);
    EXPECT_EQ(w.data[3], 0xFF);
    EXPECT_EQ(w.data[4], 0x44);
    EXPECT_EQ(w.data[7], 0x11);
    sample out;
    stateReader r(w.data.data(), w.data.size());
    out.stateFields(r);
    EXPECT_TRUE(r.valid());
    EXPECT_EQ(out.s, -2);
    EXPECT_EQ(out.w, 0x11223344u);
    EXPECT_EQ(out.r, 1.5f);
}

TEST(stateIo, shortInputAndBadValuesAreInvalid) {
    sample in{7, 1, -2, 5, 0};
    stateWriter w;
    in.stateFields(w);
    sample out;
    stateReader shortRead(w.data.data(), w.data.size() - 1);
    out.stateFields(shortRead);
    EXPECT_FALSE(shortRead.valid());

    w.data[1] = 2;  // a flag must be 0 or 1
    stateReader badFlag(w.data.data(), w.data.size());
    out.stateFields(badFlag);
    EXPECT_FALSE(badFlag.valid());

    // Restores the flag so that only the float at offsets 8 to 11 is bad.
    w.data[1] = 1;
    const uint8_t nan[4] = {0x00, 0x00, 0xC0, 0x7F};
    std::copy(nan, nan + 4, w.data.begin() + 8);
    stateReader badFloat(w.data.data(), w.data.size());
    out.stateFields(badFloat);
    EXPECT_FALSE(badFloat.valid());
}

}  // namespace
