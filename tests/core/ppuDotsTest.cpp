/*
 * Drives the PPU one dot at a time and checks its raster timing: when frames, vblank and NMI
 * occur, at which dots rendering changes v, what the background and sprite fetches leave in the
 * line buffers, how sprite evaluation fills secondary OAM, and where the sprite 0 hit rises. Tests
 * advance the PPU with stepDot, stepTo and stepDots and read its fields directly. Many set
 * scanline, dot and v by hand to start partway through a frame. A recordingRenderer installed
 * through gRenderer counts the frame, line-start, tile and sprite calls the PPU makes.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/core/ppuTestBench.h"

namespace {

using ppuDots = ppuFixture;

// One observed change of PPU state, tagged with the line and dot that produced it and the dot
// counter after that dot, so a whole schedule can be compared as one vector.
struct rasterEvent {
    std::string what;
    uint16_t line, dot;    // the dot during which it happened
    uint32_t dotCounter;   // after that dot
};

// EXPECT_EQ on vectors of events needs this; all four fields must match.
bool operator==(const rasterEvent& a, const rasterEvent& b) {
    return a.what == b.what && a.line == b.line && a.dot == b.dot && a.dotCounter == b.dotCounter;
}

// Lets gtest print a mismatching event as what@line/dot#counter, for example nmi@240/340#89342.
std::ostream& operator<<(std::ostream& os, const rasterEvent& e) {
    return os << e.what << "@" << e.line << "/" << e.dot << "#" << e.dotCounter;
}

TEST_F(ppuDots, frameScheduleIsTheSameWithAndWithoutRendering) {
    // From reset (line 241) the first frame starts after 21 lines; each frame is 89,342 dots.
    const std::vector<rasterEvent> expected = {
        {"frameStart", 0, 0, 7162},          {"frameComplete", 239, 340, 89001},
        {"vblankSet", 240, 340, 89342},      {"nmi", 240, 340, 89342},
        {"vblankClear", 261, 0, 96163},      {"frameStart", 0, 0, 96504},
        {"frameComplete", 239, 340, 178343}, {"vblankSet", 240, 340, 178684},
        {"nmi", 240, 340, 178684},
    };
    // Mask 0 leaves rendering off and 0x1E shows both layers; the event schedule must be identical
    // for both, and only the tile count differs.
    for (uint8_t mask : {0x00, 0x1E}) {
        SCOPED_TRACE(mask);
        p->reset();
        recordingRenderer r;
        gRenderer = &r;
        // 0x80 enables NMI, so the rising vblank also raises nmiPending.
        p->writeRegister(0, 0x80);
        p->writeRegister(1, mask);
        std::vector<rasterEvent> events;
        // 178,684 is twice 89,342, the counter value right after the dot of the second NMI.
        while (p->dotCounter < 178684) {
            // Taken before stepping, so each event carries the dot during which it happened, and a
            // rise or fall shows as a difference between old and new.
            const uint16_t line = p->scanline, dot = p->dot;
            const uint8_t vblank = p->vblank;
            const uint32_t frames = p->frameCounter;
            p->stepDot();
            auto note = [&](const char* what) { events.push_back({what, line, dot, p->dotCounter}); };
            if (p->frameCounter != frames) note("frameStart");
            if (p->frameComplete) note("frameComplete");
            if (p->vblank && !vblank) note("vblankSet");
            if (!p->vblank && vblank) note("vblankClear");
            if (p->nmiPending) note("nmi");
            // Clearing both every dot means each is noted once per rise rather than on every
            // following dot.
            p->frameComplete = p->nmiPending = 0;  // as the main loop takes them
        }
        EXPECT_EQ(events, expected);
        // Two frames give two frame calls and 2 × 240 = 480 line starts; there are 32 tile calls
        // per line only while rendering is on.
        EXPECT_EQ(r.count(rendererCall::frame), 2u);
        EXPECT_EQ(r.count(rendererCall::lineStart), 480u);
        EXPECT_EQ(r.count(rendererCall::tile), mask ? 2u * 240 * 32 : 0u);
    }
}

// NMI comes from the rising edge of vblank, so turning NMI on while vblank is already set must not
// raise one.
TEST_F(ppuDots, enablingNmiDuringVblankRaisesNone) {
    stepTo(0, 0);
    stepTo(241, 10);
    ASSERT_EQ(p->vblank, 1);
    p->writeRegister(0, 0x80);
    stepDots(100);
    EXPECT_EQ(p->nmiPending, 0);
    // This runs on through the following frame, whose vblank rises at 240/340.
    stepTo(241, 0);
    EXPECT_EQ(p->nmiPending, 1);  // the next rising edge does
}

// Each row places the PPU just before one dot, runs that dot and checks v. Fine Y sits in bits
// 12–14, coarse Y in bits 5–9, and 0x0800 is the vertical table bit. Example: 0x73A0 has fine Y 7
// and coarse Y 29, so the step clears both and flips 0x0800, giving 0x0800. The horizontal copy
// takes 0x041F from t, turning 0x1234 into 0x1220 | 0x041F = 0x163F. The vertical copy takes
// 0x7BE0.
TEST_F(ppuDots, renderingUpdatesVAtTheirDots) {
    struct row {
        const char* what;
        uint16_t line, dot;
        uint16_t v, t, after;
        uint8_t mask;
    };
    const row rows[] = {
        {"fine Y step", 10, 256, 0x0000, 0, 0x1000, 0x18},
        {"fine Y carries into coarse Y", 10, 256, 0x7000, 0, 0x0020, 0x18},
        {"coarse Y 29 wraps and flips the vertical table", 10, 256, 0x73A0, 0, 0x0800, 0x18},
        {"coarse Y 29 flips the vertical table back", 10, 256, 0x7BA0, 0, 0x0000, 0x18},
        {"coarse Y 31 wraps without a flip", 10, 256, 0x7FE0, 0, 0x0C00, 0x18},
        {"the pre-render line steps too", 261, 256, 0x2000, 0, 0x3000, 0x10},
        {"horizontal copy", 10, 257, 0x1234, 0x0C1F, 0x163F, 0x08},
        {"vertical copy", 261, 304, 0x041F, 0x7BE0, 0x7FFF, 0x18},
        {"no vertical copy on visible lines", 10, 304, 0x041F, 0x7BE0, 0x041F, 0x18},
        {"nothing with rendering off", 10, 256, 0x7000, 0x0C1F, 0x7000, 0x00},
        {"no copy with rendering off", 261, 304, 0x041F, 0x7BE0, 0x041F, 0x00},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The mask write sets renderingOn, which gates every update; 0x08 alone or 0x10 alone is
        // enough.
        p->writeRegister(1, r.mask);
        p->scanline = r.line;
        p->dot = r.dot;
        p->v = r.v;
        // fineY is kept beside v, so it is seeded from bits 12–14 of v and checked the same way
        // afterwards.
        p->fineY = (r.v >> 12) & 7;
        p->t = r.t;
        p->stepDot();
        EXPECT_EQ(p->v, r.after);
        EXPECT_EQ(p->fineY, (r.after >> 12) & 7);
    }
}

// With rendering off, no tile or sprite calls are made and secondary OAM keeps its bytes. The
// nametable fetch address still tracks v: 0x2234 is 0x2000 plus 0x234, the low twelve bits of v.
TEST_F(ppuDots, renderingOffFetchesNothingButSetsTheFetchAddress) {
    recordingRenderer r;
    gRenderer = &r;
    clearOam();
    setSprite(0, 20, 1, 0, 30);
    // Two writes to register 6 load v with 0x1234.
    p->writeRegister(6, 0x12);
    p->writeRegister(6, 0x34);
    stepTo(30, 0);
    const std::vector<uint8_t> secondary(gSysMemory->secondaryOam, gSysMemory->secondaryOam + 32);
    stepTo(30, 321);
    EXPECT_EQ(p->v, 0x1234);
    EXPECT_EQ(p->fetchAddress, 0x2234);
    EXPECT_EQ(p->fetchColumn, 0);
    EXPECT_EQ(std::vector<uint8_t>(gSysMemory->secondaryOam, gSysMemory->secondaryOam + 32), secondary);
    EXPECT_EQ(r.count(rendererCall::tile) + r.count(rendererCall::sprite), 0u);
    EXPECT_EQ(r.count(rendererCall::frame), 1u);
    EXPECT_EQ(r.count(rendererCall::lineStart), 31u);
}

// Fills both horizontal nametables with distinct tiles, their attribute tables with varied bytes
// and the $1000 pattern table with varied rows. It then scrolls X so that the 34 fetched columns
// run from coarse 28 across the table edge into the $2400 table.
TEST_F(ppuDots, backgroundColumnKHoldsTheTileAtPixel8kMinusFineX) {
    for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 32; ++col) {
            ppuBusWrite(static_cast<uint16_t>(0x2000 + row * 32 + col), static_cast<uint8_t>(row * 32 + col));
            ppuBusWrite(static_cast<uint16_t>(0x2400 + row * 32 + col), static_cast<uint8_t>(0x80 + col));
        }
    for (int i = 0; i < 64; ++i) {
        ppuBusWrite(static_cast<uint16_t>(0x23C0 + i), static_cast<uint8_t>(i * 0x1B));
        ppuBusWrite(static_cast<uint16_t>(0x27C0 + i), static_cast<uint8_t>(i * 0x2D));
    }
    for (int i = 0; i < 0x1000; ++i) gCartridge->chrRam[0x1000 + i] = static_cast<uint8_t>(i * 13 + (i >> 4));
    p->writeRegister(0, 0x10);  // background patterns at $1000
    p->writeRegister(5, 28 * 8 + 5);
    p->writeRegister(5, 0);
    p->writeRegister(1, 0x08);
    const int line = 37, tileRow = line / 8, fineY = line % 8;
    stepTo(line, 256);
    EXPECT_EQ(p->fineX, 5);
    // Column k covers screen pixels 8k − 5 to 8k + 2. So k = 0 is the partly hidden coarse column
    // 28, and k = 4 is column 0 of the $2400 table.
    for (int k = 0; k < 34; ++k) {
        SCOPED_TRACE(k);
        const int coarse = 28 + k;
        const uint16_t table = coarse < 32 ? 0x2000 : 0x2400;
        const int col = coarse % 32;
        const uint8_t tile = ppuBusRead(static_cast<uint16_t>(table + tileRow * 32 + col));
        EXPECT_EQ(p->lineTiles[k], tile);
        // Each attribute byte covers 4 × 4 tiles, two bits per 2 × 2 quadrant. Tile row 4 has bit
        // 1 clear, so only the column picks the shift; column 30, for example, gives shift 2.
        const uint8_t attribute = ppuBusRead(static_cast<uint16_t>(table + 0x3C0 + (tileRow / 4) * 8 + col / 4));
        const int shift = ((tileRow & 2) ? 4 : 0) + ((col & 2) ? 2 : 0);
        EXPECT_EQ(p->linePalettes[k], (attribute >> shift) & 3);
        EXPECT_EQ(p->linePatterns[k][0], gCartridge->chrRam[0x1000 + tile * 16 + fineY]);
        EXPECT_EQ(p->linePatterns[k][1], gCartridge->chrRam[0x1000 + tile * 16 + 8 + fineY]);
        // With patterns at $1000, a tile id counts 16-byte tiles from the start of CHR, hence 256
        // + tile and CHR address 0x1000 + 16 × tile.
        EXPECT_EQ(p->lineTileIds[k], 256 + tile);
        EXPECT_EQ(p->lineChrAddresses[k], 0x1000 + tile * 16);
    }
}

// Each test starts with OAM cleared and both layers shown, because evaluation only runs with
// rendering on.
class spriteEvaluation : public ppuFixture {
protected:
    void SetUp() override {
        ppuFixture::SetUp();
        clearOam();
        p->writeRegister(1, 0x18);
    }
};

TEST_F(spriteEvaluation, keepsTheFirstEightAndFlagsTheNinthWhenItsYIsRead) {
    for (int i = 0; i < 10; ++i) setSprite(i, static_cast<uint8_t>(43 + i % 3), static_cast<uint8_t>(i), 0, static_cast<uint8_t>(i));
    stepTo(50, 0);
    p->spriteOverflow = 0;
    // Eight in-range sprites take 8 dots each from dot 64, so the ninth Y is read at dot 128.
    stepTo(50, 128);
    EXPECT_EQ(p->spriteOverflow, 0);
    p->stepDot();
    EXPECT_EQ(p->spriteOverflow, 1);
    stepTo(50, 256);
    for (int s = 0; s < 8; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(gSysMemory->secondaryOam[4 * s], 43 + s % 3);
        EXPECT_EQ(gSysMemory->secondaryOam[4 * s + 1], s);
    }
    // Slot 0 came from sprite 0, which arms the sprite 0 hit for the next line.
    EXPECT_EQ(p->sprite0NextLine, 1);
    // Line 51 uses them; $2002 reads do not clear the flag, line 261 does.
    stepTo(51, 1);
    EXPECT_EQ(p->lineSprites[7][1], 7);
    p->readRegister(2);
    EXPECT_EQ(p->spriteOverflow, 1);
    stepTo(261, 1);
    EXPECT_EQ(p->spriteOverflow, 0);
}

// Secondary OAM is zeroed first, so the 0xFF bytes must come from evaluation itself. Sprite 5 is
// the only one in range, so slot 0 is not sprite 0.
TEST_F(spriteEvaluation, emptySlotsAreFilledWithFF) {
    setSprite(5, 100, 0x42, 0x03, 0x80);
    std::memset(gSysMemory->secondaryOam, 0, 32);
    stepTo(100, 256);
    const uint8_t first[4] = {100, 0x42, 0x03, 0x80};
    for (int i = 0; i < 32; ++i) EXPECT_EQ(gSysMemory->secondaryOam[i], i < 4 ? first[i] : 0xFF) << i;
    EXPECT_EQ(p->sprite0NextLine, 0);
}

TEST_F(spriteEvaluation, afterEightSpritesTheSearchStepsSpriteAndByteWithoutCarry) {
    // Entries 0-7 on line 50, entry 8 not: then the bytes 37, 42, 47, 48, 53, 58, 63, 64, ...
    // are taken for Y coordinates (the byte number wraps inside each sprite).
    struct row {
        int byte;
        bool overflow;
    };
    const row rows[] = {{37, true}, {42, true}, {47, true}, {48, true}, {52, false}, {53, true}, {36, false}, {45, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.byte);
        p->reset();
        p->writeRegister(1, 0x18);
        clearOam();
        for (int i = 0; i < 8; ++i) setSprite(i, 50, 0, 0, 0);
        gSysMemory->oam[r.byte] = 48;
        stepTo(50, 0);
        p->spriteOverflow = 0;
        stepTo(50, 256);
        EXPECT_EQ(p->spriteOverflow, r.overflow);
    }
}

TEST_F(spriteEvaluation, eachSpriteRowIsEmittedOnceAtItsX) {
    recordingRenderer r;
    gRenderer = &r;
    setSprite(0, 60, 1, 0, 0);
    setSprite(1, 60, 1, 0, 255);
    setSprite(2, 60, 1, 0, 100);
    stepTo(62, 0);
    std::vector<rendererCall> sprites;
    for (const rendererCall& c : r.calls)
        if (c.what == rendererCall::sprite) sprites.push_back(c);
    ASSERT_EQ(sprites.size(), 3u);
    const uint16_t dots[3] = {0, 100, 255};
    const uint8_t slots[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sprites[i].line, 61);
        EXPECT_EQ(sprites[i].at, dots[i]);
        EXPECT_EQ(sprites[i].dot, dots[i]);
        EXPECT_EQ(sprites[i].slot, slots[i]);
    }
}

// 0x20 selects 8×16 sprites. Tile 0x25 has bit 0 set, so it uses the $1000 table, with its top
// half at tile 0x24 (0x1240) and its bottom half at 0x25 (0x1250).
TEST_F(spriteEvaluation, tallSpritesFetchTheTablePickedByTileBit0) {
    p->writeRegister(0, 0x20);
    for (int row = 0; row < 8; ++row) {
        gCartridge->chrRam[0x1240 + row] = static_cast<uint8_t>(0x40 + row);
        gCartridge->chrRam[0x1248 + row] = static_cast<uint8_t>(0x50 + row);
        gCartridge->chrRam[0x1250 + row] = static_cast<uint8_t>(0x60 + row);
        gCartridge->chrRam[0x1258 + row] = static_cast<uint8_t>(0x70 + row);
    }
    struct row {
        uint8_t attributes;
        uint16_t line;
        uint8_t spriteRow, low, high;
    };
    const row rows[] = {{0x00, 80, 0, 0x40, 0x50}, {0x00, 88, 8, 0x60, 0x70}, {0x00, 95, 15, 0x67, 0x77},
                        {0x80, 80, 15, 0x67, 0x77}, {0x80, 90, 5, 0x45, 0x55}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        setSprite(0, 80, 0x25, r.attributes, 10);
        stepTo(r.line, 321);
        EXPECT_EQ(p->spriteRows[0], r.spriteRow);
        EXPECT_EQ(p->spritePatterns[0][0], r.low);
        EXPECT_EQ(p->spritePatterns[0][1], r.high);
        EXPECT_EQ(p->spriteTileIds[0], (0x1240 >> 4) + (r.spriteRow >= 8 ? 1 : 0));
    }
}

class sprite0Hit : public ppuFixture {
protected:
    void SetUp() override {
        ppuFixture::SetUp();
        clearOam();
        setTile(0x0000, 0x00, 0x00);  // tile 0: transparent
        setTile(0x0010, 0xFF, 0x00);  // tile 1: solid
        setTile(0x0020, 0x80, 0x00);  // tile 2: only its leftmost pixel
    }
    // Writes the tile into all 960 tile entries of the $2000 table and leaves its attribute bytes
    // alone.
    void fillBackground(uint8_t tile) {
        for (uint16_t a = 0x2000; a < 0x23C0; ++a) ppuBusWrite(a, tile);
    }
    // The first (line, dot) of the next frame at which the hit flag rises, or (-1, -1).
    std::pair<int, int> firstHit() {
        stepTo(0, 0);
        while (!(p->scanline == 240)) {
            const uint16_t line = p->scanline, dot = p->dot;
            p->stepDot();
            if (p->sprite0Hit) return {line, dot};
        }
        return {-1, -1};
    }
};

TEST_F(sprite0Hit, risesWhereOpaquePixelsMeetUnderTheRules) {
    struct row {
        const char* what;
        uint8_t mask, bgTile, spriteTile, attributes, x;
        int dot;  // -1: no hit
    };
    const row rows[] = {
        {"plain hit", 0x1E, 1, 1, 0, 100, 100},
        {"behind the background still hits", 0x1E, 1, 1, 0x20, 100, 100},
        {"left columns shown", 0x1E, 1, 1, 0, 0, 0},
        {"background left column hidden", 0x1C, 1, 1, 0, 4, 8},
        {"sprite left column hidden", 0x1A, 1, 1, 0, 3, 8},
        {"dot 254", 0x1E, 1, 1, 0, 254, 254},
        {"never at dot 255", 0x1E, 1, 1, 0, 255, -1},
        {"transparent background", 0x1E, 0, 1, 0, 100, -1},
        {"transparent sprite", 0x1E, 1, 0, 0, 100, -1},
        {"background off", 0x16, 1, 1, 0, 100, -1},
        {"sprites off", 0x0E, 1, 1, 0, 100, -1},
        {"one pixel", 0x1E, 1, 2, 0, 100, 100},
        {"one pixel flipped", 0x1E, 1, 2, 0x40, 100, 107},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        p->reset();
        fillBackground(r.bgTile);
        setSprite(0, 50, r.spriteTile, r.attributes, r.x);
        p->writeRegister(1, r.mask);
        const std::pair<int, int> hit = firstHit();
        if (r.dot < 0) {
            EXPECT_EQ(hit.first, -1);
        } else {
            EXPECT_EQ(hit.first, 51);
            EXPECT_EQ(hit.second, r.dot);
        }
    }
}

// Sprite 1 is solid over a solid background but sprite 0 is transparent, so the flag never rises.
TEST_F(sprite0Hit, onlySprite0Hits) {
    fillBackground(1);
    setSprite(0, 50, 0, 0, 100);
    setSprite(1, 50, 1, 0, 100);
    p->writeRegister(1, 0x1E);
    EXPECT_EQ(firstHit().first, -1);
}

TEST_F(sprite0Hit, staysUntilThePreRenderLineAndHitsOncePerFrame) {
    fillBackground(1);
    setSprite(0, 50, 1, 0, 100);
    p->writeRegister(1, 0x1E);
    EXPECT_EQ(firstHit().first, 51);
    EXPECT_EQ(p->sprite0HitThisFrame, 1);
    p->readRegister(2);
    EXPECT_EQ(p->sprite0Hit, 1);
    p->sprite0Hit = 0;  // cleared by hand: the frame's one hit is spent
    stepTo(239, 0);
    EXPECT_EQ(p->sprite0Hit, 0);
    p->sprite0Hit = 1;
    stepTo(261, 0);
    EXPECT_EQ(p->sprite0Hit, 1);
    p->stepDot();
    EXPECT_EQ(p->sprite0Hit, 0);
    EXPECT_EQ(firstHit().first, 51);
}

TEST_F(sprite0Hit, lineZeroIgnoresRowsFetchedOnThePreRenderLine) {
    for (int i = 0; i < 0x2000; ++i) gCartridge->chrRam[i] = 0xFF;
    fillBackground(1);
    setSprite(0, 239, 1, 0, 50);
    p->writeRegister(1, 0x1E);
    stepTo(1, 0);
    stepTo(0, 60);  // the next frame: line 239 has evaluated sprite 0 for line 0
    // Sprite 0 is slot 0 of line 0 with opaque patterns, but its row lies outside it.
    EXPECT_EQ(p->sprite0ThisLine, 1);
    EXPECT_EQ(p->lineSprites[0][0], 239);
    EXPECT_NE(p->spritePatterns[0][0], 0);
    EXPECT_GE(p->spriteRows[0], 8);
    EXPECT_EQ(p->sprite0Hit, 0);
}

}  // namespace
