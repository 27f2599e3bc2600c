/*
 * Checks removeRedundantScreens, the Optimize step, on screens and sighting tables filled directly
 * in memory. The fixture loads a game, then sets names and labels and adds mappings to the first
 * and all sighting tables through groupOfTile. A screen is expected to go when every first
 * sighting it holds is also shown by another screen. Its first sightings then pass to that screen,
 * and the later screen numbers shift down by one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/pack/packFixture.h"
#include "video/graphicsPackGroups.h"

namespace {

// Screens and sighting tables built in memory, as loading would leave them.
class redundantScreens : public packFixture {
protected:
    void SetUp() override {
        packFixture::SetUp();
        // The scratch folder serves as the program folder.
        gLinks.programFolder = folder.path;
        start(1);
    }
    void start(uint8_t chrBanks) {
        ASSERT_TRUE(loadGame(1, chrBanks));
        v->loadEditorData();
    }
    // Labels "label <name>" let the checks see that a label leaves together with its screen.
    void screens(std::vector<std::string> names) {
        v->screenNames = names;
        v->screenLabels.clear();
        for (const std::string& n : names) v->screenLabels.push_back("label " + n);
    }
    // Adds one mapping of tileId, seen on screen number screen, to the given table, making the
    // tile's group through groupOfTile if it does not exist yet.
    static void add(std::vector<tileGroup>& groups, int32_t* index, int32_t tileId, int32_t screen, paletteKey key,
                    uint8_t data, int32_t x) {
        tileMapping s;
        s.sourceIndex = screen;
        s.paletteKey = key;
        std::memset(s.tileData, data, 16);
        s.x = x;
        groupOfTile(groups, index, tileId, 0).mappings.push_back(s);
    }
    void first(int32_t tileId, int32_t screen, paletteKey key, uint8_t data = 0, int32_t x = 0) {
        add(v->firstSightings, v->firstSightingIndex.get(), tileId, screen, key, data, x);
    }
    void all(int32_t tileId, int32_t screen, paletteKey key, uint8_t data = 0, int32_t x = 0) {
        add(v->allSightings, v->allSightingIndex.get(), tileId, screen, key, data, x);
    }
    const std::vector<tileMapping>& firstOf(int32_t tileId) {
        return v->firstSightings[size_t(v->firstSightingIndex[tileId])].mappings;
    }
    const std::vector<tileMapping>& allOf(int32_t tileId) {
        return v->allSightings[size_t(v->allSightingIndex[tileId])].mappings;
    }
};

TEST_F(redundantScreens, noScreensNothingHappens) {
    v->removeRedundantScreens();
    EXPECT_TRUE(v->screenNames.empty());
}

TEST_F(redundantScreens, anotherGamesScreensAreLeftAlone) {
    screens({"A"});  // no first sightings: removable
    // Loading another image makes the loaded game differ from the one the screens belong to.
    ASSERT_TRUE(loadImage(inesBuilder(1, 1), "other.nes"));
    v->removeRedundantScreens();
    EXPECT_EQ(v->screenNames.size(), 1u);
}

TEST_F(redundantScreens, aCoveredScreenGivesItsFirstSightingsToTheScreenThatShowsThem) {
    screens({"A", "B"});
    // A's only first sighting, tile 1 at x 11, also appears among B's sightings at x 99.
    first(1, 0, 10, 0, 11);
    all(1, 0, 10, 0, 11);
    first(2, 1, 20);
    all(1, 1, 10, 0, 99);
    all(2, 1, 20);
    v->removeRedundantScreens();
    ASSERT_EQ(v->screenNames, std::vector<std::string>{"B"});
    EXPECT_EQ(v->screenLabels, std::vector<std::string>{"label B"});
    // B, tested in turn with the moved sighting, shows the only copies: it stays.
    ASSERT_EQ(firstOf(1).size(), 1u);
    EXPECT_EQ(firstOf(1)[0].sourceIndex, 0);
    EXPECT_EQ(firstOf(1)[0].x, 99);  // B's own sighting of the variant
    EXPECT_EQ(allOf(1).size(), 1u);
    // B is renumbered from 1 to 0.
    EXPECT_EQ(firstOf(2)[0].sourceIndex, 0);
}

TEST_F(redundantScreens, aVariantSeenNowhereElseKeepsItsScreenAndAnEmptyScreenGoes) {
    screens({"A", "B", "C"});
    first(1, 0, 10);
    all(1, 0, 10);
    all(2, 1, 30);  // B recorded nothing first
    first(3, 2, 40);
    all(3, 2, 40);
    all(2, 2, 30);
    // B holds no first sightings and goes. A keeps the only sighting of tile 1.
    v->removeRedundantScreens();
    EXPECT_EQ(v->screenNames, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(v->screenLabels, (std::vector<std::string>{"label A", "label C"}));
    EXPECT_EQ(firstOf(3)[0].sourceIndex, 1);
    ASSERT_EQ(allOf(2).size(), 1u);  // the group keeps C's sighting, renumbered
    EXPECT_EQ(allOf(2)[0].sourceIndex, 1);
}

TEST_F(redundantScreens, onChrRamTheTileDataMustMatchToo) {
    for (bool chrRam : {true, false}) {
        SCOPED_TRACE(chrRam ? "CHR RAM" : "CHR ROM");
        start(chrRam ? 0 : 1);
        screens({"A", "B"});
        // A's tile 1 has data 0x11, while B shows the same tile and palette with data 0x22.
        first(1, 0, 10, 0x11);
        all(1, 0, 10, 0x11);
        first(5, 1, 50);
        all(1, 1, 10, 0x22);
        all(5, 1, 50);
        v->removeRedundantScreens();
        // On CHR RAM the differing data keeps A. On CHR ROM the data is not compared, so A is
        // removed.
        EXPECT_EQ(v->screenNames.size(), chrRam ? 2u : 1u);
    }
}

}  // namespace
