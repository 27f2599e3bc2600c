// The four hooks on the PPU test bench, with no window: they write into the CPU-side
// stores, which is where the GL buffers' contents come from.

#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>

#include "tests/core/ppuTestBench.h"
#include "video/video.h"

namespace {

constexpr uint32_t transparentTexel = 0;

class rendererHooks : public ppuFixture {
protected:
    // Sets the CHR RAM tiles and palettes the tests draw with, and points gRenderer at the video
    // so the PPU's hooks write into it. setTile's first argument is the tile's address at 16 bytes
    // a tile: 0x10 is tile 1, and a low plane of 0xFF over a high plane of 0x00 gives colour 1.
    void SetUp() override {
        ppuFixture::SetUp();
        v = std::make_unique<video>();
        v->tileIdCount = 1024;  // one PRG bank with CHR RAM
        v->chrRamMatch = true;
        v->resetSightings();
        gRenderer = v.get();
        clearOam();
        setTile(0x10, 0xFF, 0x00);  // tiles 1-3 solid in colours 1-3
        setTile(0x20, 0x00, 0xFF);
        setTile(0x30, 0xFF, 0xFF);
        setTile(0x40, 0xF0, 0x00);  // tile 4: colour 1 on its left half only
        // The first 16 bytes go to the background palettes from 0x3F00 and the last 16 to the
        // sprite palettes from 0x3F10. Background palette 0 gives colours 1-3 as 0x16, 0x2A, 0x12,
        // and palette 1 gives 0x21, 0x27, 0x30. Sprite palette 1 starts with 0x14.
        const uint8_t palettes[32] = {0x0F, 0x16, 0x2A, 0x12, 0x0F, 0x21, 0x27, 0x30, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0x0F, 0x30, 0x27, 0x01, 0x0F, 0x14, 0x24, 0x34, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 32; ++i) ppuBusWrite(static_cast<uint16_t>(0x3F00 + i), palettes[i]);
    }
    void TearDown() override {
        // The global is cleared before the video is destroyed, so the hooks never reach a freed
        // object.
        gRenderer = nullptr;
        v.reset();
        ppuFixture::TearDown();
    }
    void frame() {
        stepTo(0, 0);
        stepTo(240, 0);
    }
    void setRow(uint16_t table, int row, uint8_t tile) {
        for (int c = 0; c < 32; ++c) ppuBusWrite(static_cast<uint16_t>(table + row * 32 + c), tile);
    }
    // Reading the status register resets the write toggle, so the first write to register 5 is the
    // fine X scroll and the second sets a Y scroll of 0.
    void scroll(uint8_t x) {
        p->readRegister(2);
        p->writeRegister(5, x);
        p->writeRegister(5, 0);
    }
    // The eight texels of atlas row y from x.
    static std::vector<uint32_t> texels(const uint32_t* atlas, float u, float vCoord, int height) {
        // Turns normalised texture coordinates back into a texel column and row. The eight texels
        // must lie inside the atlas.
        const int x = static_cast<int>(u * video::atlasWidth), y = static_cast<int>(vCoord * height);
        const uint32_t* first = atlas + y * video::atlasWidth + x;
        return std::vector<uint32_t>(first, first + 8);
    }
    std::vector<uint32_t> cellTexels(int line, int cell) const {
        // Each line has 33 cells, one more than the 32 columns, to cover a fine X scroll. Each
        // cell has six vertices of u, v and brightness, which is 18 floats. t[0] and t[1] are
        // vertex 0, the cell's top-left corner.
        const float* t = v->bgTexcoords + (line * 33 + cell) * 18;
        return texels(v->bgAtlasPixels, t[0], t[1], video::bgAtlasHeight);
    }
    std::vector<uint32_t> solid(uint8_t colour) const { return std::vector<uint32_t>(8, v->palette[colour]); }

    std::unique_ptr<video> v;
};

// Tiles cycle 1, 2, 3 across each row. Mask 0x0A shows the background, including its left column.
// Fine X is 3, so the cell past column 31 is column 0 of the name table at 0x2400, which holds
// tile 3.
TEST_F(rendererHooks, cellsTakeTheirTilesPalettesAndTheLineFineScroll) {
    for (int row = 0; row < 30; ++row)
        for (int c = 0; c < 32; ++c) ppuBusWrite(static_cast<uint16_t>(0x2000 + row * 32 + c), (c % 3) + 1);
    // Bits 0-1 of the first attribute byte choose the palette of the top-left 2x2 tiles.
    ppuBusWrite(0x23C0, 0x01);  // columns 0-1 of rows 0-1 take background palette 1
    for (int row = 0; row < 30; ++row) ppuBusWrite(static_cast<uint16_t>(0x2400 + row * 32), 3);
    scroll(3);
    p->writeRegister(1, 0x0A);
    frame();
    EXPECT_EQ(v->lineXOffsets[10], 3);
    EXPECT_EQ(v->lineFlags[10], 1);
    EXPECT_EQ(cellTexels(10, 0), solid(0x21));  // tile 1, palette 1
    EXPECT_EQ(cellTexels(10, 1), solid(0x27));  // tile 2, palette 1
    EXPECT_EQ(cellTexels(10, 2), solid(0x12));  // tile 3, palette 0
    EXPECT_EQ(cellTexels(40, 0), solid(0x16));  // below the attribute's rows: palette 0
    EXPECT_EQ(cellTexels(10, 31), solid(0x2A));
    // Cell 32 is the tile under the right edge, from the next name table.
    EXPECT_EQ(cellTexels(10, 32), solid(0x12));
    EXPECT_EQ(cellTexels(239, 32), solid(0x12));

    // A cell's six vertices span one row of eight texels at full brightness.
    const float* t = v->bgTexcoords + (100 * 33 + 5) * 18;
    // The offsets show an atlas 2048 texels wide and a background atlas 512 rows high. Each cell
    // samples a single row.
    const float uL = t[0], vT = t[1], uR = uL + 8.0f / 2048, vB = vT + 1.0f / 512;
    const float expected[18] = {uL, vT, 1, uR, vT, 1, uR, vB, 1, uR, vB, 1, uL, vB, 1, uL, vT, 1};
    EXPECT_EQ(std::vector<float>(t, t + 18), std::vector<float>(expected, expected + 18));
}

TEST_F(rendererHooks, lineFlagsFollowTheMaskRegister) {
    struct flagCase {
        uint8_t mask, flags;
    };
    // Mask bit 1 gives flag 1, and bit 2 gives flag 2. Bits 5-7 give 4, 8 and 16, and bit 0 gives
    // 32. The show-background and show-sprite bits 3-4 add no flag, so 0xC8 gives 8 | 16.
    for (const flagCase& c : {flagCase{0x0A, 1}, flagCase{0x1E, 3}, flagCase{0x3B, 1 | 4 | 32},
                              flagCase{0xC8, 8 | 16}, flagCase{0xFF, 63}}) {
        SCOPED_TRACE(int(c.mask));
        p->writeRegister(1, c.mask);
        frame();
        EXPECT_EQ(v->lineFlags[0], c.flags);
        EXPECT_EQ(v->lineFlags[239], c.flags);
    }
}

TEST_F(rendererHooks, linesWithTheBackgroundOffHideItAndGetNoCells) {
    setRow(0x2000, 12, 1);
    setSprite(0, 99, 1, 0, 60);
    p->writeRegister(1, 0x0A);
    frame();
    EXPECT_EQ(v->lineXOffsets[100], 0);
    EXPECT_EQ(cellTexels(100, 0), solid(0x16));
    std::vector<float> before(v->bgTexcoords, v->bgTexcoords + video::bgVertexCount * 3);

    p->writeRegister(1, 0x14);  // sprites only
    frame();
    // An offset of 255 marks a line without background. Those lines leave the texture coordinates
    // as they were.
    for (int line = 0; line < 240; ++line) ASSERT_EQ(v->lineXOffsets[line], 255) << line;
    EXPECT_EQ(std::vector<float>(v->bgTexcoords, v->bgTexcoords + video::bgVertexCount * 3), before);
    // One quad per sprite row: 8 rows of the single sprite.
    EXPECT_EQ(v->spriteQuadCount, 8);

    p->writeRegister(1, 0x00);  // rendering off: only the line starts
    frame();
    EXPECT_EQ(v->lineXOffsets[100], 255);
    EXPECT_EQ(v->spriteQuadCount, 0);
}

TEST_F(rendererHooks, spriteQuadsTakeTheirDepthFromSlotAndPriorityAndFlipTheirTexcoords) {
    struct spriteCase {
        uint8_t attributes, x;
        int16_t depth;
        bool flippedU, flippedV;
        uint8_t colour;
    };
    // Depth is slot + 1 for a sprite in front and slot + 11 for one behind the background
    // (attribute bit 5). Attribute bit 6 flips horizontally and bit 7 flips vertically. Bit 0
    // picks sprite palette 1, whose colour 1 is 0x14.
    const spriteCase cases[] = {
        {0x00, 10, 1, false, false, 0x30}, {0x20, 30, 12, false, false, 0x30}, {0x41, 50, 3, true, false, 0x14},
        {0x80, 70, 4, false, true, 0x30},  {0xE0, 90, 15, true, true, 0x30},
    };
    for (int i = 0; i < 5; ++i) setSprite(i, 49, 4, cases[i].attributes, cases[i].x);
    p->writeRegister(1, 0x1E);
    frame();
    ASSERT_EQ(v->spriteQuadCount, 5 * 8);
    for (int q = 0; q < v->spriteQuadCount; ++q) {
        const int16_t* pos = v->spritePositions + q * 18;
        const float* t = v->spriteTexcoords + q * 18;
        // Positions hold the line negated, so Y grows upward.
        const int line = -pos[1];
        for (const spriteCase& c : cases) {
            // Each sprite has its own X, so X tells which case a quad belongs to.
            if (pos[0] != c.x) continue;
            SCOPED_TRACE(testing::Message() << "attributes " << int(c.attributes) << " line " << line);
            const int16_t l = c.x, r = static_cast<int16_t>(c.x + 8);
            const int16_t top = static_cast<int16_t>(-line), bottom = static_cast<int16_t>(-line - 1);
            const int16_t expectedPositions[18] = {l, top,    c.depth, r, top,    c.depth, r, bottom, c.depth,
                                                   r, bottom, c.depth, l, bottom, c.depth, l, top,    c.depth};
            EXPECT_EQ(std::vector<int16_t>(pos, pos + 18), std::vector<int16_t>(expectedPositions, expectedPositions + 18));
            // Vertex 0 is the top-left corner, vertex 2 the bottom-right one.
            EXPECT_EQ(t[0] > t[6], c.flippedU);
            EXPECT_EQ(t[1] > t[7], c.flippedV);
            EXPECT_FLOAT_EQ(std::abs(t[6] - t[0]), 8.0f / 2048);
            // The sprite atlas is 128 rows high. A quad still spans one row.
            EXPECT_FLOAT_EQ(std::abs(t[7] - t[1]), 1.0f / 128);
            // The slot holds the console's row as fetched: the left half opaque.
            const std::vector<uint32_t> row =
                texels(v->spriteAtlasPixels, std::min(t[0], t[6]), std::min(t[1], t[7]), video::spriteAtlasHeight);
            EXPECT_EQ(row[0], v->palette[c.colour]);
            // Tile 4 is opaque on its left half only. A pattern value of 0 is stored as a texel of
            // 0.
            EXPECT_EQ(row[7], transparentTexel);
        }
    }
    EXPECT_EQ(v->spritePositions[0], 10);  // the first quad is slot 0's
}

class tileRecording : public rendererHooks {
protected:
    void SetUp() override {
        rendererHooks::SetUp();
        // A frame counter of 30 is past the early frames in which nothing is recorded (see frames
        // 20 and 21 below).
        p->frameCounter = 30;
    }
    void record(bool background, int32_t tileId, paletteKey key, int32_t x = 100, int32_t y = 100) {
        // Tile n's bytes start at 16 * n in CHR RAM.
        v->recordTile(background, tileId, key, 0x10 * (tileId & 0xFF), x, y);
    }
};

TEST_F(tileRecording, positionsNearTheEdgesCountOnlyWithEdgeTiles) {
    struct positionCase {
        bool background;
        int32_t x, y;
        bool withEdges, withoutEdges;
    };
    // With edges, a background tile counts for X from 0 to 248 and Y up to 231. Without edges, the
    // same tile counts only for X from 8 to 240 and Y from 8 to 223. Sprites need X of at least 8,
    // or 16 to 248 without edges. A sprite at Y 239 never counts.
    const positionCase cases[] = {
        {true, 8, 8, true, true},       {true, 240, 223, true, true},  {true, 0, 100, true, false},
        {true, 5, 100, true, false},    {true, -3, 100, false, false}, {true, 241, 100, true, false},
        {true, 248, 100, true, false},  {true, 249, 100, false, false}, {true, 100, 7, true, false},
        {true, 100, 224, true, false},  {true, 100, 231, true, false}, {true, 100, 232, false, false},
        {false, 0, 100, false, false},  {false, 7, 100, false, false}, {false, 8, 100, true, false},
        {false, 15, 100, true, false},  {false, 16, 100, true, true},  {false, 248, 100, true, true},
        {false, 249, 100, true, false}, {false, 255, 100, true, false}, {false, 100, 239, false, false},
    };
    for (const positionCase& c : cases)
        for (bool ignore : {false, true}) {
            SCOPED_TRACE(testing::Message() << (c.background ? "background " : "sprite ") << c.x << "," << c.y
                                            << (ignore ? " without edges" : " with edges"));
            v->ignoreEdgeTiles = ignore;
            v->beginFrame();
            record(c.background, 1, 0x01020304, c.x, c.y);
            EXPECT_EQ(v->frameAllTiles.size(), (ignore ? c.withoutEdges : c.withEdges) ? 1u : 0u);
        }
}

TEST_F(tileRecording, nothingIsRecordedEarlyWithoutAModeOrForCharacterRamUnmatched) {
    struct ruleCase {
        const char* what;
        uint32_t frameCounter;
        uint8_t recordMode;
        bool chrRamMatch;
        int32_t tileId;
        bool recorded;
    };
    const ruleCase cases[] = {
        {"frame 20", 20, 0, true, 1, false},      {"frame 21", 21, 0, true, 1, true},
        {"manual", 21, 1, true, 1, true},         {"none", 21, 2, true, 1, false},
        {"unmatched", 21, 0, false, 1, false},    {"no tile id", 21, 0, true, -1, false},
        {"beyond the ids", 21, 0, true, 1024, false},
    };
    for (const ruleCase& c : cases) {
        SCOPED_TRACE(c.what);
        p->frameCounter = c.frameCounter;
        // beginFrame runs in recording mode 0 so the lists empty before each case. The end of this
        // test shows that under mode 2 beginFrame keeps them.
        v->recordMode = 0;
        v->beginFrame();
        v->recordMode = c.recordMode;
        v->chrRamMatch = c.chrRamMatch;
        record(true, c.tileId, 7);
        EXPECT_EQ(v->frameNewTiles.size(), c.recorded ? 1u : 0u);
        EXPECT_EQ(v->frameAllTiles.size(), c.recorded ? 1u : 0u);
    }
    // With None the lists keep what they held from one frame to the next.
    v->recordMode = 0;
    v->beginFrame();
    record(true, 1, 7);
    v->recordMode = 2;
    v->beginFrame();
    EXPECT_EQ(v->frameAllTiles.size(), 1u);
}

TEST_F(tileRecording, eachVariantIsRecordedOnceAtItsFirstPlace) {
    v->beginFrame();
    record(true, 1, 7, 16, 40);
    // A variant is a tile id and a palette key, whatever the kind, so the sprite sighting adds
    // nothing.
    record(false, 1, 7, 80, 90);  // the same variant as a sprite: not again
    record(true, 1, 8, 24, 40);   // another palette
    record(false, 2, 7, 32, 48);
    ASSERT_EQ(v->frameNewTiles.size(), 3u);
    EXPECT_EQ(v->frameNewTiles[0].x, 16);
    EXPECT_EQ(v->frameNewTiles[0].y, 40);
    EXPECT_EQ(v->frameNewTiles[0].isBackground, 1);
    EXPECT_EQ(v->frameNewTiles[2].isBackground, 0);
    EXPECT_EQ(v->frameAllTiles.size(), 3u);
    // The sighting groups: kind of the first sighting, the all-screens group a copy.
    ASSERT_EQ(v->firstSightings.size(), 2u);
    // defaultIndex is 0 for tile 1, first seen as background, and 1 for tile 2, first seen as a
    // sprite.
    EXPECT_EQ(v->firstSightings[v->firstSightingIndex[1]].defaultIndex, 0);
    EXPECT_EQ(v->firstSightings[v->firstSightingIndex[2]].defaultIndex, 1);
    EXPECT_EQ(v->allSightings[v->allSightingIndex[2]].tileId, 2);

    // A variant already on a recorded screen is in this frame's whole list only.
    tileMapping seen;
    seen.paletteKey = 9;
    // Tile 3's bytes stand for the recorded screen's copy. The recordTile calls below use the same
    // address, 0x30.
    std::memcpy(seen.tileData, gCartridge->chrRam.data() + 0x30, 16);
    v->firstSightings[v->firstSightingIndex[1]].mappings.push_back(seen);
    v->beginFrame();
    v->recordTile(true, 1, 9, 0x30, 8, 8);
    v->recordTile(true, 1, 9, 0x30, 16, 8);
    EXPECT_TRUE(v->frameNewTiles.empty());
    EXPECT_EQ(v->frameAllTiles.size(), 1u);
    // With CHR RAM the tile's bytes tell variants apart too.
    v->recordTile(true, 1, 9, 0x10, 24, 8);
    EXPECT_EQ(v->frameNewTiles.size(), 1u);
    EXPECT_EQ(v->frameNewTiles[0].tileData[0], 0xFF);
    EXPECT_EQ(v->frameAllTiles.size(), 2u);
}

TEST_F(tileRecording, theHooksRecordTopRowsAtTheirScreenPlaces) {
    setRow(0x2000, 5, 1);  // tile row 5: lines 40-47
    setSprite(0, 99, 2, 0x00, 60);  // lines 100-107
    setSprite(1, 119, 3, 0x80, 80);  // flipped vertically: lines 120-127
    p->writeRegister(1, 0x1E);
    frame();
    std::vector<std::tuple<int, int, int, int>> got;  // kind, tile, x, y
    for (const screenTile& t : v->frameAllTiles)
        if (t.tileId != 0) got.emplace_back(t.isBackground, t.tileId, t.x, t.y);
    const std::vector<std::tuple<int, int, int, int>> expected = {
        {1, 1, 0, 40}, {0, 2, 60, 100}, {0, 3, 80, 120}};
    EXPECT_EQ(got, expected);
    const screenTile& first = v->frameAllTiles.front();
    EXPECT_EQ(first.tileId, 0);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(first.paletteKey, 0x122A0016u);
}

}  // namespace
