#include <gtest/gtest.h>

#include "tests/core/ppuTestBench.h"

namespace {

class ppuState : public ppuFixture {
protected:
    // A PPU in the middle of a rendered line, with sprites in its buffers.
    void SetUp() override {
        ppuFixture::SetUp();
        clearOam();
        for (int i = 0; i < 10; ++i) setSprite(i, 40, static_cast<uint8_t>(i), 0, static_cast<uint8_t>(20 * i));
        for (int i = 0; i < 0x2000; ++i) gCartridge->chrRam[i] = static_cast<uint8_t>(i * 7);
        for (uint16_t a = 0x2000; a < 0x2400; ++a) ppuBusWrite(a, static_cast<uint8_t>(a));
        p->writeRegister(1, 0x1E);
        // Scroll X 0x0B is coarse 1, fine 3; the fine X of 3 appears in the saved bytes.
        p->writeRegister(5, 0x0B);
        p->writeRegister(5, 0x00);
        stepTo(41, 130);
    }

    std::vector<uint8_t> saved(ppu& unit) {
        stateWriter out;
        unit.saveState(out);
        return out.data;
    }
};

TEST_F(ppuState, partIs1101BytesAtItsOffsets) {
    p->readBuffer = 0xA5;
    p->baseNametable = 3;
    p->vblankPrev = 1;
    const std::vector<uint8_t> part = saved(*p);
    ASSERT_EQ(part.size(), static_cast<size_t>(ppuStateSize));
    // Multi-byte fields are stored little-endian.
    EXPECT_EQ(part[5] | part[6] << 8, 130);   // dot
    EXPECT_EQ(part[7] | part[8] << 8, 41);    // scanline
    EXPECT_EQ(part[22], 0x1E);                // mask
    EXPECT_EQ(part[28], 0xA5);                // readBuffer
    EXPECT_EQ(part[477], 3);                  // baseNametable
    EXPECT_EQ(part[530], 1);                  // vblankPrev
    EXPECT_EQ(part[533], 3);                  // fineX
    EXPECT_EQ(part[549], p->fetchColumn);
    // lineSprites begins at offset 1069, four bytes per slot; byte 1 is the tile, which the
    // fixture set to the sprite index.
    EXPECT_EQ(part[1069 + 4 * 7 + 1], 7);     // lineSprites: slot 7's tile
    EXPECT_EQ(part[29], 0);                   // reserved
}

TEST_F(ppuState, loadedPartContinuesTheLineExactly) {
    const std::vector<uint8_t> part = saved(*p);
    ppu copy;
    stateReader in(part.data(), part.size());
    ASSERT_TRUE(copy.loadState(in));
    EXPECT_EQ(saved(copy), part);

    // Both run the rest of the frame from the same memory and end in the same state.
    const std::vector<uint8_t> oam(gSysMemory->oam, gSysMemory->oam + 256);
    const std::vector<uint8_t> secondary(gSysMemory->secondaryOam, gSysMemory->secondaryOam + 32);
    for (int i = 0; i < 40000; ++i) p->stepDot();
    const std::vector<uint8_t> expected = saved(*p);
    // The first run changed secondary OAM, so it is put back before the copy runs from the same
    // starting memory.
    std::copy(secondary.begin(), secondary.end(), gSysMemory->secondaryOam);
    // gPpu points at the copy while it runs and is restored after, so code reaching the PPU
    // through the global sees the copy.
    ppu* original = gPpu;
    gPpu = &copy;
    for (int i = 0; i < 40000; ++i) copy.stepDot();
    gPpu = original;
    EXPECT_EQ(saved(copy), expected);
}

TEST_F(ppuState, valuesThatWouldIndexOutsideABufferAreRefused) {
    struct patch {
        const char* what;
        int offset;
        std::vector<uint8_t> bytes;
    };
    const patch patches[] = {
        {"a flag of 2", 1, {2}},
        {"dot 341", 5, {0x55, 0x01}},
        {"scanline 262", 7, {0x06, 0x01}},
        {"fine X 8", 533, {8}},
        {"t past 15 bits", 534, {0x00, 0x80}},
        {"v past 15 bits", 536, {0x00, 0x80}},
        {"evaluation OAM index 261", 540, {0x05, 0x01}},
        {"secondary index 33", 542, {33}},
        {"9 sprites found", 544, {9}},
        {"fine Y 8", 548, {8}},
        {"fetch column 35", 549, {35}},
        {"fetch column 34 with fetches still to store", 549, {34}},
        {"sprite fetch slot 9", 960, {9}},
        {"background column past the end of the line", 1051, {32}},
        {"background fine counter 8", 1052, {8}},
        {"a sprite pixel counter about to wrap", 1053 + 2 * 3, {0xFF, 0xFF}},
        {"a tile id beyond the cartridge", 688, {0x00, 0x10, 0x00, 0x00}},
        {"a tile id below -1", 688, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"a negative CHR-RAM address", 824, {0xF0, 0xFF, 0xFF, 0xFF}},
        {"a CHR-RAM address past the RAM", 1017, {0x00, 0x40, 0x00, 0x00}},
    };
    // Each patch breaks one field of a good part. The load must fail and leave frameCounter at
    // 1234, so validation finishes before anything is stored. Offsets 688, 824 and 1017 hold
    // 32-bit little-endian values.
    const std::vector<uint8_t> good = saved(*p);
    for (const patch& bad : patches) {
        SCOPED_TRACE(bad.what);
        std::vector<uint8_t> part = good;
        std::copy(bad.bytes.begin(), bad.bytes.end(), part.begin() + bad.offset);
        ppu target;
        target.frameCounter = 1234;
        stateReader in(part.data(), part.size());
        EXPECT_FALSE(target.loadState(in));
        EXPECT_EQ(target.frameCounter, 1234u);  // nothing was committed
    }
    // A part one byte short is refused as well.
    std::vector<uint8_t> shortPart(good.begin(), good.end() - 1);
    stateReader in(shortPart.data(), shortPart.size());
    ppu target;
    EXPECT_FALSE(target.loadState(in));
}

// Every field that follows from $2000 and $2001 is derived from them on load: a file's
// pattern base of $FC00 would send fetches far past the mapper's eight CHR pages.
TEST_F(ppuState, fieldsThatFollowFromControlAndMaskAreDerived) {
    p->writeRegister(0, 0x98);  // NMI, background at $1000, 8x8 sprites at $1000
    std::vector<uint8_t> part = saved(*p);
    // Each derived field is overwritten with a value that disagrees with control 0x98 and mask
    // 0x1E. Loading recomputes them, so the copy saves the same bytes as the source.
    const std::vector<std::pair<int, std::vector<uint8_t>>> patches = {
        {1, {0}},                     // renderingOn, though the mask shows both layers
        {477, {3}},                   // baseNametable
        {478, {2}},                   // addressIncrement
        {479, {0x00, 0xFC}},          // spritePatternBase
        {481, {0xFF, 0xFF}},          // bgPatternBase
        {483, {1}},                   // tallSprites
        {484, {9}},                   // spriteHeight
        {485, {0}},                   // nmiEnable
        {486, {1, 0, 0, 0, 0, 1, 1, 1}},  // the eight mask flags
    };
    for (const auto& patch : patches) std::copy(patch.second.begin(), patch.second.end(), part.begin() + patch.first);
    ppu copy;
    stateReader in(part.data(), part.size());
    ASSERT_TRUE(copy.loadState(in));
    EXPECT_EQ(saved(copy), saved(*p));
    ppu* original = gPpu;
    gPpu = &copy;
    // Two full frames run with the recomputed pattern bases; nothing is checked afterwards, so the
    // run itself must complete.
    for (int i = 0; i < 2 * 89342; ++i) copy.stepDot();
    gPpu = original;
}

}  // namespace
