#include <gtest/gtest.h>

#include <cstring>

#include "tests/pack/packFixture.h"
#include "video/graphicsPackGroups.h"
#include "video/palettes.h"

namespace {

TEST(palettes, formatsKeysAsTheEditorsShowThem) {
    EXPECT_EQ(formatPaletteKey(makePaletteKey(0x0F, 0x30, 0x21)), "0f,30,21");
    EXPECT_EQ(formatPaletteKey(makePaletteKey(0x16, 0x27, 0x0F)), "16,27,0f");
    EXPECT_EQ(formatPaletteKey(makePaletteKey(0x1FF, 0xFF, 0)), "1ff,ff,00");
}

class colourHelpers : public ::testing::Test {
protected:
    std::unique_ptr<video> v = std::make_unique<video>();
};

TEST_F(colourHelpers, brightnessRatioIsCutToTwoDecimals) {
    v->palette[1] = 0xC8C8C8FF;  // 600
    v->palette[2] = 0x000000FF;
    v->palette[3] = 0x646463FF;  // 299
    v->palette[4] = 0xFFFFFFFF;
    EXPECT_EQ(v->brightnessRatio(makePaletteKey(3, 2, 2), makePaletteKey(1, 2, 2)), 0.49f);
    EXPECT_EQ(v->brightnessRatio(makePaletteKey(1, 2, 2), makePaletteKey(1, 2, 2)), 1.0f);
    EXPECT_EQ(v->brightnessRatio(makePaletteKey(4, 4, 4), makePaletteKey(1, 1, 1)), 1.27f);
    EXPECT_EQ(v->brightnessRatio(makePaletteKey(1, 1, 1), makePaletteKey(2, 2, 2)), 0.0f);
    // a colour value looks up the entry of its low six bits
    EXPECT_EQ(v->brightnessRatio(makePaletteKey(0x43, 2, 2), makePaletteKey(0x1C1, 2, 2)), 0.49f);
}

TEST_F(colourHelpers, isDarkerColourFollowsItsRulesInOrder) {
    const struct {
        uint16_t base, candidate;
        bool darker;
    } cases[] = {
        {0x16, 0x16, true},   // equal
        {0x16, 0x0D, true},   // black candidate
        {0x0D, 0x16, false},  // black base
        {0x16, 0x0F, true},   // columns 14 and 15 are black too
        {0x16, 0x1E, true},
        {0x0F, 0x06, false},
        {0x10, 0x00, true},   // both grey, C7C7C7 >= 808080
        {0x00, 0x10, false},
        {0x2D, 0x1D, true},
        {0x16, 0x00, false},  // grey candidate, coloured base
        {0x00, 0x06, false},  // grey base, coloured candidate
        {0x16, 0x26, false},  // brighter row
        {0x16, 0x17, false},  // same row
        {0x27, 0x17, true},   // one row down, same hue
        {0x27, 0x16, true},   // neighbouring hue
        {0x27, 0x15, false},  // two hues away, not three rows down
        {0x27, 0x04, false},  // three hues away, two rows down
        {0x31, 0x0C, true},   // three rows down, hues 1 and 12 are neighbours
        {0x31, 0x03, true},   // three rows down, two hues away
        {0x34, 0x07, false},  // three rows down, three hues away
        {0x21, 0x1C, true},   // one row down, hues 1 and 12
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "base " << c.base << " candidate " << c.candidate);
        EXPECT_EQ(v->isDarkerColour(c.base, c.candidate), c.darker);
    }
}

class darkPalettes : public packFixture {
protected:
    // An empty pack and empty sighting tables for the loaded game.
    void start(bool chrRam) {
        ASSERT_TRUE(loadGame(1, chrRam ? 0 : 1));
        v->loadPack();
        v->editorTileIdCount = v->tileIdCount;
        v->firstSightingIndex = std::make_unique<int32_t[]>(v->tileIdCount);
        std::fill(v->firstSightingIndex.get(), v->firstSightingIndex.get() + v->tileIdCount, -1);
    }
    tileGroup& packGroup(int32_t tileId) { return groupOfTile(v->packGroups, v->packGroupIndex.get(), tileId, -1); }
    void addSighting(int32_t tileId, paletteKey key, uint8_t isBackground, uint8_t data = 0) {
        tileMapping s;
        s.paletteKey = key;
        s.isBackground = isBackground;
        s.sourceIndex = 9;
        s.x = 100;
        std::memset(s.tileData, data, 16);
        groupOfTile(v->firstSightings, v->firstSightingIndex.get(), tileId, isBackground ? 0 : 1).mappings.push_back(s);
    }
    static tileMapping base(paletteKey key, float brightness = 1.0f, uint8_t data = 0) {
        tileMapping m;
        m.sourceIndex = 2;
        m.paletteKey = key;
        m.x = 16;
        m.y = 32;
        m.brightness = brightness;
        std::memset(m.tileData, data, 16);
        return m;
    }
};

TEST_F(darkPalettes, givesDarkerSightingsTheFullBrightnessImageOnce) {
    start(false);
    const paletteKey bright = makePaletteKey(0x27, 0x27, 0x27);
    const paletteKey lighter = makePaletteKey(0x18, 0x18, 0x18);  // as bright as 0x27 below
    const paletteKey darkest = makePaletteKey(0x09, 0x09, 0x09);  // darker than 0x18, not than 0x27
    v->palette[0x18] = v->palette[0x27];
    packGroup(5).mappings.push_back(base(bright));
    addSighting(5, bright, 1);
    addSighting(5, makePaletteKey(0x37, 0x27, 0x27), 1);  // brighter
    addSighting(5, lighter, 0);
    addSighting(5, darkest, 1);
    addSighting(5, makePaletteKey(0x0F, 0x0D, 0x1E), 0);  // all black

    // a tile with a default, and one whose only mapping is dimmed already, get nothing
    packGroup(6).mappings.push_back(base(bright));
    packGroup(6).defaultIndex = 0;
    addSighting(6, makePaletteKey(0x17, 0x17, 0x17), 1);
    packGroup(7).mappings.push_back(base(bright, 0.5f));
    addSighting(7, makePaletteKey(0x17, 0x17, 0x17), 1);

    v->mapDarkPalettes();
    const std::vector<tileMapping>& m = packGroup(5).mappings;
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[1].paletteKey, lighter);
    EXPECT_EQ(m[1].brightness, 1.0f);
    EXPECT_EQ(m[1].isBackground, 0);
    EXPECT_EQ(m[2].paletteKey, makePaletteKey(0x0F, 0x0D, 0x1E));
    EXPECT_EQ(m[2].brightness, v->brightnessRatio(m[2].paletteKey, bright));
    // the lighter copy served as a base in its turn
    EXPECT_EQ(m[3].paletteKey, darkest);
    EXPECT_EQ(m[3].brightness, v->brightnessRatio(darkest, lighter));
    EXPECT_EQ(m[3].isBackground, 1);
    for (const tileMapping& copy : m) {
        EXPECT_EQ(copy.sourceIndex, 2);
        EXPECT_EQ(copy.x, 16);
        EXPECT_EQ(copy.y, 32);
    }
    EXPECT_EQ(packGroup(6).mappings.size(), 1u);
    EXPECT_EQ(packGroup(7).mappings.size(), 1u);

    v->mapDarkPalettes();
    EXPECT_EQ(packGroup(5).mappings.size(), 4u);
}

TEST_F(darkPalettes, onChrRamOnlySightingsOfTheSameTileDataCount) {
    start(true);
    const paletteKey bright = makePaletteKey(0x27, 0x27, 0x27);
    packGroup(5).mappings.push_back(base(bright, 1.0f, 0xAA));
    addSighting(5, makePaletteKey(0x17, 0x17, 0x17), 1, 0x55);  // another tile's data
    addSighting(5, makePaletteKey(0x16, 0x16, 0x16), 1, 0xAA);
    v->mapDarkPalettes();
    v->mapDarkPalettes();
    const std::vector<tileMapping>& m = packGroup(5).mappings;
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].paletteKey, makePaletteKey(0x16, 0x16, 0x16));
    EXPECT_EQ(m[1].tileData[15], 0xAA);
}

TEST_F(darkPalettes, withoutSightingTablesNothingIsAdded) {
    ASSERT_TRUE(loadGame(1, 1));
    v->loadPack();
    packGroup(5).mappings.push_back(base(makePaletteKey(0x27, 0x27, 0x27)));
    v->mapDarkPalettes();
    EXPECT_EQ(packGroup(5).mappings.size(), 1u);
}

}  // namespace
