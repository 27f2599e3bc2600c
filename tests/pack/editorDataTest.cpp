/*
 * Exercises the editor data kept for each game. Single sighting lines are formatted and parsed,
 * and screen names are checked and made unique against a list. The editorData fixture drives whole
 * games through loadEditorData, writeEditorData, rewriteScreenData, writeScreenList and
 * removeRedundantScreens on a scratch program folder. Each fixture test starts a game, records
 * frames by setting the frame counter and the new and all tile lists before writeEditorData, and
 * then checks memory and the files under edit/game. There, screen.dat holds one "name;label" line
 * per screen, name.dat holds the screen's first sightings and name_a.dat holds all its sightings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/ppu.h"
#include "tests/pack/packFixture.h"
#include "tests/support/namedPipe.h"
#include "video/capture.h"
#include "video/editorDataLines.h"
#include "video/palettes.h"

namespace {

namespace fs = std::filesystem;

// The background flag is written as "Y" or "N", followed by the tile id, the three palette
// numbers, x and y, all joined by ", ". A true last argument appends the 16 tile-data bytes as
// decimals.
TEST(sightingLine, writesTheExampleLine) {
    tileMapping s;
    s.isBackground = 1;
    s.paletteKey = makePaletteKey(22, 39, 15);
    s.x = 120;
    s.y = 48;
    EXPECT_EQ(formatSightingLine(37, s, false), "Y, 37, 22, 39, 15, 120, 48");
    s.isBackground = 0;
    s.x = -3;
    // Bytes 240 to 255 all differ, so the expected text also pins down their order.
    for (int i = 0; i < 16; ++i) s.tileData[i] = static_cast<uint8_t>(240 + i);
    EXPECT_EQ(formatSightingLine(37, s, true),
              "N, 37, 22, 39, 15, -3, 48, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, "
              "254, 255");
}

TEST(sightingLine, readsOrSkipsEveryKindOfLine) {
    const std::string data = ", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16";
    // read says whether parseSightingLine should accept the line, and the later fields only matter
    // for accepted lines. Only an upper-case "Y" marks background, so "y" reads as a sprite.
    // Palette numbers 65551 and 300 are expected to come out as 15 and 44. Text after the seventh
    // field is ignored without CHR RAM. With CHR RAM, a line lacking 16 data bytes is skipped.
    // Tile ids outside 0 to 511, letters, empty fields and lines with fewer than seven fields are
    // skipped.
    const struct {
        std::string line;
        bool chrRam, read;
        int32_t tileId = 0;
        uint8_t isBackground = 0;
        paletteKey key = 0;
        int32_t x = 0, y = 0;
    } cases[] = {
        {"Y, 37, 22, 39, 15, 120, 48", false, true, 37, 1, makePaletteKey(22, 39, 15), 120, 48},
        {"N, 37, 22, 39, 15, -3, 48", false, true, 37, 0, makePaletteKey(22, 39, 15), -3, 48},
        {"y, 37, 22, 39, 15, 120, 48", false, true, 37, 0, makePaletteKey(22, 39, 15), 120, 48},
        {"Y,511,65551,300,15,0,0,junk", false, true, 511, 1, makePaletteKey(15, 44, 15), 0, 0},
        {"Y, 37, 22, 39, 15, 120, 48" + data, true, true, 37, 1, makePaletteKey(22, 39, 15), 120, 48},
        {"Y, 37, 22, 39, 15, 120", false, false},
        {"Y, 37, 22, 39, 15, 120, 48", true, false},  // CHR RAM lines carry the tile data
        {"Y, 37, 22, 39, 15, 120, 48, 1, 2, 3", true, false},
        {"Y, 512, 22, 39, 15, 120, 48", false, false},
        {"Y, -1, 22, 39, 15, 120, 48", false, false},
        {"Y, 37, a, 39, 15, 120, 48", false, false},
        {"Y, 37, 22, 39, 15, , 48", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The tile id starts at -7 and sourceIndex at 4, so the checks below show what the parser
        // wrote: it must set the tile id and leave sourceIndex alone.
        int32_t tileId = -7;
        tileMapping s;
        s.sourceIndex = 4;
        // 512 is the number of tile ids, so 511 is the highest id accepted and 512 is refused.
        ASSERT_EQ(parseSightingLine(c.line, c.chrRam, 512, tileId, s), c.read);
        if (!c.read) continue;
        EXPECT_EQ(tileId, c.tileId);
        EXPECT_EQ(s.sourceIndex, 4);
        EXPECT_EQ(s.isBackground, c.isBackground);
        EXPECT_EQ(s.paletteKey, c.key);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        // Without CHR RAM the data bytes must stay zero. With it, the last byte comes from the
        // sixteenth number of the data suffix.
        EXPECT_EQ(s.tileData[15], c.chrRam ? 16 : 0);
    }
}

// Names that stay inside the folder are accepted, even ".", "...", names with a space, a leading
// "-", a dot extension or a trailing carriage return. The empty name, "..", anything holding "/"
// or "\\", and a name with an embedded NUL are refused.
TEST(sightingLine, screenNamesAreAnyPlainFileName) {
    for (const char* name : {"20240101120000X0000000001234", "1X2", "title", "X", "1X2X3", "1 X2", "1X2.dat", "-1X2",
                             ".", "...", "a\r"})
        EXPECT_TRUE(isScreenName(name)) << name;
    // The length-3 constructor keeps the NUL byte, where a plain literal would end the string at
    // it.
    for (const std::string& name : {std::string(), std::string(".."), std::string("../20240101120000X0000000001234"),
                                   std::string("1X2/.."), std::string("/1X2"), std::string("a\\b"),
                                   std::string("a\0b", 3)})
        EXPECT_FALSE(isScreenName(name)) << name;
}

// A screen's files are its name with ".dat" and "_a.dat": two names share one when they
// are equal or one is the other followed by "_a", and "screen.dat" is the list itself.
TEST(sightingLine, newScreenNamesTakeASuffixWhenTheirFilesAreTaken) {
    // "1X2" and "1X2_2" are both listed, so "1X2" skips "_2" and becomes "1X2_3". "shot" clashes
    // because its own shot_a.dat is the listed "shot_a" screen's file. "shot_a_a.dat" is that
    // listed screen's "_a" file. "screen" clashes with the list itself. "1X3" is free even though
    // "1X3_2" is listed.
    const std::vector<std::string> names = {"1X2", "1X2_2", "title", "1X3_2", "shot_a"};
    const struct {
        const char* name;
        const char* unique;
    } cases[] = {{"1X2", "1X2_3"},   {"1X3", "1X3"},         {"title", "title_2"}, {"1X2_2", "1X2_2_2"},
                 {"title_a", "title_a_2"}, {"shot", "shot_2"}, {"shot_a_a", "shot_a_a_2"}, {"screen", "screen_2"},
                 {"_a", "_a"},        {"1X2_b", "1X2_b"}};
    for (const auto& c : cases) {
        EXPECT_EQ(uniqueScreenName(c.name, names), c.unique) << c.name;
        // screenFilesTaken must be true exactly for the names that uniqueScreenName had to change.
        EXPECT_EQ(screenFilesTaken(c.name, names), std::string(c.name) != c.unique) << c.name;
    }
    // With an empty list nothing is taken, so the name comes back unchanged.
    EXPECT_EQ(uniqueScreenName("1X2", {}), "1X2");
}

// Builds a recorded tile with all 16 data bytes set to one value, so a CHR RAM line shows that
// value 16 times.
screenTile tile(uint8_t background, int32_t tileId, paletteKey key, int32_t x, int32_t y, uint8_t data = 0) {
    screenTile t;
    t.isBackground = background;
    t.tileId = tileId;
    t.paletteKey = key;
    t.x = x;
    t.y = y;
    std::memset(t.tileData, data, 16);
    return t;
}

// Counts calls of the pack editor's refresh hook. The hook is given a free function, so the count
// lives at namespace scope and SetUp resets it.
int refreshes = 0;
void countRefresh() { ++refreshes; }

class editorData : public packFixture {
protected:
    // The program folder under the fixture's scratch folder becomes gLinks.programFolder, so
    // editor files land in program/edit/<game>. A fresh ppu is made because recordFrame sets
    // gPpu->frameCounter.
    void SetUp() override {
        packFixture::SetUp();
        program = folder.file("program");
        fs::create_directories(program);
        gLinks.programFolder = program;
        gPpu = new ppu();
        refreshes = 0;
        v->packEditorRefresh = countRefresh;
    }
    // The ppu is deleted and the global nulled before the base teardown, so no later test sees a
    // freed object.
    void TearDown() override {
        delete gPpu;
        gPpu = nullptr;
        packFixture::TearDown();
    }
    // A game start: the ROM, its tile-id count, then the editor data.
    void startGame(uint8_t chrBanks, const std::string& name = "game.nes") {
        // The default "game.nes" gives the edit folder "game" that editFile points at.
        // loadEditorData then reads that game's screens.
        ASSERT_TRUE(loadGame(1, chrBanks, name));
        v->loadEditorData();
    }
    // One drawn frame whose tiles are recorded.
    void recordFrame(uint32_t frame, std::vector<screenTile> newTiles, std::vector<screenTile> allTiles) {
        // The frame counter ends up in the new screen's name, as the "X" suffix checks below show.
        gPpu->frameCounter = frame;
        v->frameNewTiles = std::move(newTiles);
        v->frameAllTiles = std::move(allTiles);
        v->writeEditorData();
    }
    std::string editFile(const std::string& name) const { return program + "/edit/game/" + name; }

    std::string program;
};

// Two sighting tables match when their groups come in the same order with equal tile ids and
// default indexes. Every mapping must also agree in source, palette key, position, background flag
// and all 16 data bytes. Brightness is not compared.
bool sameTables(const std::vector<tileGroup>& a, const std::vector<tileGroup>& b) {
    if (a.size() != b.size()) return false;
    for (size_t g = 0; g < a.size(); ++g) {
        if (a[g].tileId != b[g].tileId || a[g].defaultIndex != b[g].defaultIndex) return false;
        if (a[g].mappings.size() != b[g].mappings.size()) return false;
        for (size_t i = 0; i < a[g].mappings.size(); ++i) {
            const tileMapping &x = a[g].mappings[i], &y = b[g].mappings[i];
            if (x.sourceIndex != y.sourceIndex || x.paletteKey != y.paletteKey || x.x != y.x || x.y != y.y ||
                x.isBackground != y.isBackground || std::memcmp(x.tileData, y.tileData, 16) != 0)
                return false;
        }
    }
    return true;
}

TEST_F(editorData, recordedScreensLoadBackAsTheyWereRecorded) {
    for (uint8_t chrBanks : {1, 0}) {
        SCOPED_TRACE(chrBanks ? "CHR ROM" : "CHR RAM");
        // Each pass removes the edit folder first, so the CHR ROM run leaves nothing behind for
        // the CHR RAM run.
        fs::remove_all(program + "/edit");
        startGame(chrBanks);
        EXPECT_FALSE(fs::exists(program + "/edit"));  // reading makes no folder
        // a and c share tile 37 but differ in the last palette number, so c is a new variant in
        // the second frame while a is only seen again.
        const screenTile a = tile(1, 37, makePaletteKey(22, 39, 15), 120, 48, 0x11);
        const screenTile b = tile(0, 5, makePaletteKey(1, 2, 3), 200, 16, 0x22);
        const screenTile c = tile(1, 37, makePaletteKey(22, 39, 16), -3, 8, 0x33);
        recordFrame(21, {a, b}, {a, b});
        EXPECT_TRUE(fs::is_directory(program + "/edit/game"));  // "edit" made first
        recordFrame(4711, {c}, {c, a});
        ASSERT_EQ(v->screenNames.size(), 2u);
        const std::string second = v->screenNames[1];
        // A recorded name is 28 characters: 14 from the local time, then "X" and the frame number
        // padded to 13 digits. Frame 4711 therefore gives "X0000000004711".
        EXPECT_EQ(second.size(), 28u);
        EXPECT_EQ(second.substr(14), "X0000000004711");
        // Every newly recorded screen gets the label "/".
        EXPECT_EQ(v->screenLabels, (std::vector<std::string>{"/", "/"}));
        EXPECT_EQ(readText(editFile("screen.dat")), v->screenNames[0] + ";/\n" + second + ";/\n");
        // On CHR RAM the line carries c's data byte 0x33, written as 51 sixteen times.
        const std::string cLine = chrBanks ? "Y, 37, 22, 39, 16, -3, 8\n"
                                           : "Y, 37, 22, 39, 16, -3, 8, 51, 51, 51, 51, 51, 51, 51, 51, 51, 51, 51, "
                                             "51, 51, 51, 51, 51\n";
        // The screen's .dat holds only the tile new in that frame. Its _a.dat starts with the same
        // line and goes on with a, which was seen again.
        EXPECT_EQ(readText(editFile(second + ".dat")), cLine);
        EXPECT_EQ(readText(editFile(second + "_a.dat")).substr(0, cLine.size()), cLine);
        ASSERT_NE(v->firstSightingIndex[5], -1);
        EXPECT_EQ(v->firstSightings[size_t(v->firstSightingIndex[5])].defaultIndex, 1);  // first seen as a sprite

        // Copies of the tables and names, to compare after the game's data is read back from disk.
        const std::vector<tileGroup> first = v->firstSightings, all = v->allSightings;
        const std::vector<std::string> names = v->screenNames;
        // A pending new tile is left in place to show that starting the game clears it.
        v->frameNewTiles = {a};
        refreshes = 0;
        startGame(chrBanks);
        // Reading a screen list calls the refresh hook exactly once.
        EXPECT_EQ(refreshes, 1);
        EXPECT_TRUE(v->frameNewTiles.empty());
        EXPECT_EQ(v->screenNames, names);
        EXPECT_TRUE(sameTables(v->firstSightings, first));
        EXPECT_TRUE(sameTables(v->allSightings, all));
        // When read back, tile 37 forms the first group.
        EXPECT_EQ(v->firstSightingIndex[37], 0);
    }
}

TEST_F(editorData, skipsMalformedLinesAndNamesThatLeaveTheFolder) {
    fs::create_directories(program + "/edit/game");
    const std::string good = "20240101120000X0000000000001";
    // "../../evil" would resolve to program/evil.dat, which holds tile 1, so reading it would show
    // up. The third line has no ";", the fourth an empty name, and the last line is blank. Only
    // the good name is therefore listed.
    writeText(editFile("screen.dat"),
              "../../evil;label\r\n" + good + ";Title screen\r\n" + "20240101120000X0000000000003\n" +
                  ";20240101120000X0000000000004\n" + "\n");
    writeText(program + "/evil.dat", "Y, 1, 1, 1, 1, 0, 0\n");
    writeText(editFile("20240101120000X0000000000003.dat"), "Y, 2, 1, 1, 1, 0, 0\n");
    // CRLF line ends are accepted. The last line adds a background variant to tile 9's group,
    // whose first line was "N".
    writeText(editFile(good + ".dat"),
              "N, 9, 1, 2, 3, 8, 16\r\n"
              "Y, 10, 1, 2, 3, 8\n"          // six fields
              "Y, 11, 1, 2, 3, 8, x\n"       // no number
              "Y, 512, 1, 2, 3, 8, 16\n"     // no such tile
              "Y, 9, 4, 5, 6, 0, 0\n");
    startGame(1);
    ASSERT_EQ(v->screenNames, std::vector<std::string>{good});
    EXPECT_EQ(v->screenLabels, std::vector<std::string>{"Title screen"});
    // Tiles 1 and 2 appear only in files of refused names, and tiles 10 and 11 only on malformed
    // lines.
    EXPECT_EQ(v->firstSightingIndex[1], -1);
    EXPECT_EQ(v->firstSightingIndex[2], -1);
    EXPECT_EQ(v->firstSightingIndex[10], -1);
    EXPECT_EQ(v->firstSightingIndex[11], -1);
    ASSERT_EQ(v->firstSightings.size(), 1u);
    const tileGroup& g = v->firstSightings[0];
    EXPECT_EQ(g.tileId, 9);
    EXPECT_EQ(g.defaultIndex, 1);  // "N" first
    ASSERT_EQ(g.mappings.size(), 2u);
    EXPECT_EQ(g.mappings[0].isBackground, 0);
    EXPECT_EQ(g.mappings[1].isBackground, 1);
    EXPECT_EQ(g.mappings[1].paletteKey, makePaletteKey(4, 5, 6));
    EXPECT_TRUE(v->allSightings.empty());  // no "_a.dat"
}

TEST_F(editorData, anotherGamesDataIsNeitherKeptNorWrittenInto) {
    startGame(1);
    recordFrame(30, {tile(1, 3, 7, 8, 8)}, {tile(1, 3, 7, 8, 8)});
    ASSERT_EQ(v->screenNames.size(), 1u);
    const std::string list = readText(editFile("screen.dat"));

    // The next ROM fails to load: no game, so nothing is written anywhere.
    writeFileBytes(folder.file("broken.nes"), {0x4E, 0x45, 0x53});
    // A three-byte file cannot load, so no game is loaded afterwards.
    gCartridge->loadRom(folder.file("broken.nes"));
    // With no game, recording, rewriting and writing the list do nothing, and writeScreenList
    // reports false.
    recordFrame(31, {tile(1, 4, 7, 8, 8)}, {tile(1, 4, 7, 8, 8)});
    v->rewriteScreenData();
    EXPECT_FALSE(v->writeScreenList());
    EXPECT_EQ(v->screenNames.size(), 1u);
    // No folder is made for the failed ROM, and the previous game's list keeps its bytes.
    EXPECT_FALSE(fs::exists(program + "/edit/broken"));
    EXPECT_EQ(readText(editFile("screen.dat")), list);

    // Another game without data starts with empty lists, never the previous game's.
    refreshes = 0;
    // A CHR RAM game with no edit data of its own.
    startGame(0, "other.nes");
    EXPECT_TRUE(v->screenNames.empty());
    EXPECT_TRUE(v->firstSightings.empty());
    // The last index of this game's table reads -1, so the table was rebuilt empty rather than
    // carried over.
    EXPECT_EQ(v->firstSightingIndex[1023], -1);
    EXPECT_EQ(refreshes, 0);  // no screen list was read
}

TEST_F(editorData, anUnwritableEditFolderStopsRecordingForTheGame) {
    // A file named "edit" stands where the folder would be made, so the first write fails.
    writeText(program + "/edit", "a file where the folder should be");
    startGame(1);
    // Five frames are offered, and none is kept in memory once recording stops.
    for (uint32_t frame = 30; frame < 35; ++frame) recordFrame(frame, {tile(1, 3, 7, 8, 8)}, {tile(1, 3, 7, 8, 8)});
    EXPECT_TRUE(v->editorRecordingStopped);
    EXPECT_TRUE(v->screenNames.empty());
    EXPECT_TRUE(v->firstSightings.empty());

    // The game's own folder is a file: nothing is read, and nothing will be written.
    fs::remove(program + "/edit");
    fs::create_directory(program + "/edit");
    // edit/game is an empty file, so starting the game already marks recording stopped.
    writeText(program + "/edit/game", "");
    startGame(1);
    EXPECT_TRUE(v->editorRecordingStopped);

    // The folder exists but its screen list cannot be replaced: the first failure stops it.
    fs::remove_all(program + "/edit");
    // With the obstacle removed, a fresh start clears the stop flag.
    startGame(1);
    ASSERT_FALSE(v->editorRecordingStopped);
    // A folder at screen.dat.tmp makes replacing the list fail on the next recording.
    fs::create_directories(editFile("screen.dat.tmp"));
    recordFrame(40, {tile(1, 3, 7, 8, 8)}, {tile(1, 3, 7, 8, 8)});
    EXPECT_TRUE(v->editorRecordingStopped);
    // After the stop, frame 41 adds neither a screen nor tile 4, while the frame 40 screen stays
    // in memory.
    recordFrame(41, {tile(1, 4, 7, 8, 8)}, {tile(1, 4, 7, 8, 8)});
    EXPECT_EQ(v->screenNames.size(), 1u);
    EXPECT_EQ(v->firstSightingIndex[4], -1);
}

TEST_F(editorData, rewritingOrdersLinesBySightingGroupAndNeverLosesTheList) {
    startGame(1);
    // b and c share tile 3 but are recorded around a, so record order and group order differ.
    const screenTile b = tile(1, 3, 2, 0, 0), a = tile(0, 9, 1, 8, 8), c = tile(1, 3, 4, 16, 0);
    recordFrame(30, {b, a, c}, {b, a, c});
    recordFrame(31, {tile(1, 7, 1, 0, 0)}, {tile(1, 7, 1, 0, 0)});
    const std::string first = v->screenNames[0];
    // The first write keeps the order in which tiles were recorded.
    EXPECT_EQ(readText(editFile(first + ".dat")), "Y, 3, 2, 0, 0, 0, 0\nN, 9, 1, 0, 0, 8, 8\nY, 3, 4, 0, 0, 16, 0\n");
    v->screenLabels[0] = "Start";
    v->rewriteScreenData();
    // The rewrite writes lines group by group: both tile-3 lines first, then tile 9.
    EXPECT_EQ(readText(editFile(first + ".dat")), "Y, 3, 2, 0, 0, 0, 0\nY, 3, 4, 0, 0, 16, 0\nN, 9, 1, 0, 0, 8, 8\n");
    const std::string list = readText(editFile("screen.dat"));
    EXPECT_EQ(list, first + ";Start\n" + v->screenNames[1] + ";/\n");

    // With screen.dat.tmp blocked, writeScreenList fails and the old list stays byte for byte.
    fs::create_directory(editFile("screen.dat.tmp"));
    v->screenLabels[0] = "Changed";
    EXPECT_FALSE(v->writeScreenList());
    EXPECT_EQ(readText(editFile("screen.dat")), list);
}

TEST_F(editorData, theFrameTriggerRecordsInTheModesThatAskForIt) {
    startGame(1);
    const std::vector<screenTile> tiles = {tile(1, 3, 7, 8, 8)};
    gPpu->frameCounter = 30;
    // Mode 0 records whenever a frame has new tiles, and a repeat of frame 30 adds nothing.
    v->recordMode = 0;
    v->frameNewTiles = tiles;
    v->frameAllTiles = tiles;
    v->runFrameTriggers();
    v->runFrameTriggers();  // a paused game draws the same frame again
    EXPECT_EQ(v->screenNames.size(), 1u);

    v->recordMode = 1;  // manual: only on request, and a request without new tiles is dropped
    v->frameNewTiles = {tile(1, 4, 7, 8, 8)};
    v->runFrameTriggers();
    // Without a request, new tiles are not recorded in manual mode.
    EXPECT_EQ(v->screenNames.size(), 1u);
    v->frameNewTiles.clear();
    v->generateDataRequest = true;
    v->runFrameTriggers();
    // The request is cleared even when there was nothing to record.
    EXPECT_FALSE(v->generateDataRequest);
    EXPECT_EQ(v->screenNames.size(), 1u);
    v->frameNewTiles = {tile(1, 4, 7, 8, 8)};
    v->generateDataRequest = true;
    // A new frame counter gives the second screen a name of its own.
    gPpu->frameCounter = 31;
    v->runFrameTriggers();
    EXPECT_EQ(v->screenNames.size(), 2u);
    EXPECT_FALSE(v->generateDataRequest);
}

// Every screen line read is written back so that it reads back the same: a name of
// any plain file name, an empty label, a label ending in a carriage return of its own,
// a label holding ";" (all after the first is the label, less one at its end).
TEST_F(editorData, everyScreenReadIsWrittenBackAsItWasRead) {
    fs::create_directories(program + "/edit/game");
    const struct {
        const char* line;  // in "screen.dat", before its line end
        std::string name, label;
    } cases[] = {
        {"title;Title screen", "title", "Title screen"},
        {"1X1;;", "1X1", ""},
        {"20240101120000X0000000000002;Boss\r", "20240101120000X0000000000002", "Boss\r"},
        {"a b.c;/", "a b.c", "/"},
        {"2X2;", "2X2", ""},           // one ";", as earlier versions wrote an empty label
        {"x\r;", "x\r", ""},
        {"semi;a;b", "semi", "a;b"},
        {"ends;a;;", "ends", "a;"},
        {"spare;a;", "spare", "a"},    // the spare empty field of a split at ";"
        {"colon;;;", "colon", ";"},
        {"onlyAName", "", ""},
        {"title_a;x", "", ""},         // its ".dat" is the first screen's "_a.dat"
        {"screen;x", "", ""},          // its ".dat" is the list
        {"1X1;again", "", ""},         // the files of a listed screen
    };
    std::string list;
    // Every line gets a CRLF end.
    for (const auto& c : cases) list += std::string(c.line) + "\r\n";
    writeText(editFile("screen.dat"), list);
    int line = 0;
    for (const auto& c : cases) {
        if (c.name.empty()) continue;
        // Each named case gets one-line .dat and _a.dat files whose tile id is its place among the
        // named cases, starting at 1. Source index i must therefore hold tile i + 1.
        const std::string text = "Y, " + std::to_string(++line) + ", 1, 2, 3, 8, 16\n";
        writeText(editFile(c.name + ".dat"), text);
        writeText(editFile(c.name + "_a.dat"), text);
    }
    startGame(1);
    std::vector<std::string> names, labels;
    for (const auto& c : cases)
        if (!c.name.empty()) {
            names.push_back(c.name);
            labels.push_back(c.label);
        }
    // Three rounds of check, rewrite and reload must each see the same names, labels and
    // sightings.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(v->screenNames, names);
        EXPECT_EQ(v->screenLabels, labels);
        ASSERT_EQ(v->firstSightings.size(), names.size());
        ASSERT_EQ(v->allSightings.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(v->firstSightings[i].tileId, int32_t(i) + 1);
            ASSERT_EQ(v->firstSightings[i].mappings.size(), 1u);
            EXPECT_EQ(v->firstSightings[i].mappings[0].sourceIndex, int32_t(i));
        }
        v->rewriteScreenData();
        startGame(1);
    }
    // The rewritten list uses LF ends. An empty label, or one ending in ";", gets one more ";". A
    // label ending in a carriage return keeps it before a "\r\n" end. This way the reader's
    // trimming gives each label back.
    EXPECT_EQ(readText(editFile("screen.dat")),
              "title;Title screen\n1X1;;\n20240101120000X0000000000002;Boss\r\r\na b.c;/\n2X2;;\nx\r;;\n"
              "semi;a;b\nends;a;;\nspare;a\ncolon;;;\n");
}

// A byte-order mark before "screen.dat" or a data file is no part of the first screen's
// name or of the first tile's field: the screen's files are found, and the list is
// written back without it.
TEST_F(editorData, aByteOrderMarkIsNoPartOfTheFirstLine) {
    fs::create_directories(program + "/edit/game");
    const std::string bom = "\xEF\xBB\xBF";
    // The mark comes before the first line, and the lines end in CRLF.
    writeText(editFile("screen.dat"), bom + "title;Title\r\nboss;/\r\n");
    writeText(editFile("title.dat"), bom + "Y, 1, 1, 2, 3, 8, 16\r\n");
    // title_a.dat holds two lines, tiles 1 and 2, while title.dat holds only tile 1.
    writeText(editFile("title_a.dat"), bom + "Y, 1, 1, 2, 3, 8, 16\r\nN, 2, 1, 2, 3, 0, 0\r\n");
    writeText(editFile("boss.dat"), "N, 2, 1, 2, 3, 0, 0\n");
    startGame(1);
    ASSERT_EQ(v->screenNames, (std::vector<std::string>{"title", "boss"}));
    ASSERT_NE(v->firstSightingIndex[1], -1);
    const tileGroup& title = v->firstSightings[size_t(v->firstSightingIndex[1])];
    ASSERT_EQ(title.mappings.size(), 1u);
    EXPECT_EQ(title.mappings[0].sourceIndex, 0);
    EXPECT_EQ(title.mappings[0].isBackground, 1);
    // The default index is 0 because the only first sighting is a background line.
    EXPECT_EQ(title.defaultIndex, 0);
    ASSERT_NE(v->allSightingIndex[1], -1);
    EXPECT_EQ(v->allSightings[size_t(v->allSightingIndex[1])].mappings.size(), 1u);
    v->rewriteScreenData();
    // The list and data file are rewritten with LF ends and no mark.
    EXPECT_EQ(readText(editFile("screen.dat")), "title;Title\nboss;/\n");
    EXPECT_EQ(readText(editFile("title.dat")), "Y, 1, 1, 2, 3, 8, 16\n");
}

// A first screen whose name begins with a byte-order mark keeps it: the list is written
// with a mark of its own before it, which the reader takes for the file's.
TEST_F(editorData, aFirstNameBeginningWithAByteOrderMarkReadsBackTheSame) {
    fs::create_directories(program + "/edit/game");
    const std::string bom = "\xEF\xBB\xBF", name = bom + "title";
    // The file starts with one mark, and the first name begins with another.
    writeText(editFile("screen.dat"), bom + name + ";Title\nboss;/\n");
    writeText(editFile(name + ".dat"), "Y, 1, 1, 2, 3, 8, 16\n");
    writeText(editFile(name + "_a.dat"), "Y, 1, 1, 2, 3, 8, 16\n");
    writeText(editFile("boss.dat"), "N, 2, 1, 2, 3, 0, 0\n");
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        startGame(1);
        ASSERT_EQ(v->screenNames, (std::vector<std::string>{name, "boss"}));
        ASSERT_NE(v->firstSightingIndex[1], -1);
        EXPECT_EQ(v->firstSightings[size_t(v->firstSightingIndex[1])].mappings.size(), 1u);
        ASSERT_NE(v->allSightingIndex[1], -1);
        v->rewriteScreenData();
        // The written list puts a mark before the marked name, so the next read strips one mark
        // and keeps the name.
        EXPECT_EQ(readText(editFile("screen.dat")), bom + name + ";Title\nboss;/\n");
    }
}

// A screen listed as "name;", as earlier versions wrote an empty label, stays listed
// with its files through recordings and an Optimize, which writes it with "name;;".
TEST_F(editorData, aScreenWithOneSeparatorSurvivesRecordingsAndOptimize) {
    fs::create_directories(program + "/edit/game");
    writeText(editFile("screen.dat"), "1X1;\n");
    writeText(editFile("1X1.dat"), "Y, 40, 1, 2, 3, 0, 0\n");
    writeText(editFile("1X1_a.dat"), "Y, 40, 1, 2, 3, 0, 0\n");
    startGame(1);
    ASSERT_EQ(v->screenNames, std::vector<std::string>{"1X1"});
    EXPECT_EQ(v->screenLabels, std::vector<std::string>{""});
    // The second recording shows the first's tile too, so Optimize removes the first.
    recordFrame(30, {tile(1, 3, 7, 8, 8)}, {tile(1, 3, 7, 8, 8)});
    // The second frame shows tile 3 again in its all-tiles list, so the first recording (screen 1)
    // holds nothing the later one lacks.
    recordFrame(31, {tile(1, 4, 7, 8, 8)}, {tile(1, 4, 7, 8, 8), tile(1, 3, 7, 16, 8)});
    ASSERT_EQ(v->screenNames.size(), 3u);
    // The old one-separator line is written back as "1X1;;".
    EXPECT_EQ(readText(editFile("screen.dat")),
              "1X1;;\n" + v->screenNames[1] + ";/\n" + v->screenNames[2] + ";/\n");
    const std::string kept = v->screenNames[2];
    // Optimize removes screen 1. 1X1 stays because only it shows tile 40.
    v->removeRedundantScreens();
    v->rewriteScreenData();
    startGame(1);
    EXPECT_EQ(v->screenNames, (std::vector<std::string>{"1X1", kept}));
    EXPECT_EQ(v->screenLabels, (std::vector<std::string>{"", "/"}));
    ASSERT_NE(v->firstSightingIndex[40], -1);
    // After the reload, tile 40 still points at screen 0.
    EXPECT_EQ(v->firstSightings[size_t(v->firstSightingIndex[40])].mappings[0].sourceIndex, 0);
    EXPECT_EQ(readText(editFile("screen.dat")), "1X1;;\n" + kept + ";/\n");
}

// The local time as screen names give it, some seconds from now.
std::string secondsFromNow(int seconds) {
    // localtime_r is the POSIX reentrant form. The 16-byte buffer fits the 14 digits and the
    // terminating NUL.
    const std::time_t when = std::time(nullptr) + seconds;
    std::tm local{};
    localtime_r(&when, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

// A state loaded brings the frame counter back, so a recording can meet the name of a
// listed screen: it takes another, and neither screen's files are lost.
TEST_F(editorData, aNewScreenNeverTakesTheNameOfAListedOne) {
    fs::create_directories(program + "/edit/game");
    std::string list;
    std::vector<std::string> listed;
    for (int s = 0; s < 3; ++s) {
        // The three screens are named for now, now plus one and now plus two seconds, all at frame
        // 30. A recording of frame 30 within those seconds therefore meets a listed name.
        listed.push_back(formatScreenName(secondsFromNow(s), 30));
        list += listed.back() + ";/\n";
        writeText(editFile(listed.back() + ".dat"), "Y, " + std::to_string(100 + s) + ", 1, 2, 3, 0, 0\n");
    }
    writeText(editFile("screen.dat"), list);
    startGame(1);
    ASSERT_EQ(v->screenNames, listed);
    recordFrame(30, {tile(1, 7, 1, 0, 0)}, {tile(1, 7, 1, 0, 0)});
    ASSERT_EQ(v->screenNames.size(), 4u);
    const std::string made = v->screenNames[3];
    EXPECT_EQ(std::count(v->screenNames.begin(), v->screenNames.end(), made), 1);
    // The clash is settled with "_2", and the new name is listed once.
    EXPECT_EQ(made.substr(made.size() - 2), "_2");
    v->rewriteScreenData();
    startGame(1);
    ASSERT_EQ(v->screenNames.size(), 4u);
    // After a rewrite and reload, all four screens still have their tiles, so no screen's file was
    // overwritten.
    for (int32_t tileId : {100, 101, 102, 7}) {
        SCOPED_TRACE(tileId);
        ASSERT_NE(v->firstSightingIndex[tileId], -1);
        EXPECT_EQ(v->firstSightings[size_t(v->firstSightingIndex[tileId])].mappings.size(), 1u);
    }
}

// Named pipes in place of the editor's files are never opened for reading.
TEST_F(editorData, namedPipesInPlaceOfItsFilesAreNotRead) {
    fs::create_directories(program + "/edit/game");
    {
        // A FIFO stands at screen.dat. readerWaited staying false means loading never opened it
        // for reading.
        namedPipe pipe(editFile("screen.dat"));
        ASSERT_TRUE(pipe.made);
        startGame(1);
        EXPECT_FALSE(pipe.readerWaited());
        EXPECT_TRUE(v->screenNames.empty());
    }
    writeText(editFile("screen.dat"), "title;/\n");
    writeText(editFile("title_a.dat"), "Y, 3, 1, 2, 3, 0, 0\n");
    // Now only title.dat is a pipe: the screen is still listed and its _a.dat is still read.
    namedPipe pipe(editFile("title.dat"));
    ASSERT_TRUE(pipe.made);
    startGame(1);
    EXPECT_FALSE(pipe.readerWaited());
    EXPECT_EQ(v->screenNames, std::vector<std::string>{"title"});
    EXPECT_EQ(v->allSightings.size(), 1u);
}

}  // namespace
