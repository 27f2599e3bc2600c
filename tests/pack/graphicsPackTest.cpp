/*
 * Exercises the graphics pack. Single "<tile>" lines are parsed for each format version and
 * written in the newest one. The graphicsPack fixture runs loadPack, savePack and clearPack
 * against hires.txt and palette.dat in the game's pack folder. hires.txt holds "<ver>", "<scale>",
 * "<img>" and "<tile>" lines, and palette.dat holds 64 colours of three bytes. The tests cover
 * byte-for-byte round trips, a byte-order mark, carriage returns kept in names, mappings of
 * missing images, where a save goes after other ROMs load, failed saves and named pipes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/palette.h"
#include "tests/pack/packFixture.h"
#include "tests/support/namedPipe.h"
#include "video/graphicsPackGroups.h"
#include "video/graphicsPackLines.h"
#include "video/palettes.h"

namespace {

// One parse case: the text after "<tile>", the version and CHR kind it is read with, whether it is
// accepted, and the fields expected when it is.
struct tileLineCase {
    const char* rest;
    int32_t version;
    bool chrRam;
    bool read;
    int32_t tileId = 0, sourceIndex = 0;
    paletteKey key = 0;
    int32_t x = 0, y = 0;
    float brightness = 1.0f;
    bool isDefault = false;
};

// Sixteen data bytes 1 to 16, so a parsed CHR RAM line has 1 first and 16 last.
const std::string chrData = ", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16";

TEST(packTileLine, readsOrSkipsEveryKindOfLine) {
    const paletteKey k = makePaletteKey(15, 22, 48);
    const std::string withData = "5,0,15,22,48,8,16,1,Y" + chrData;
    const std::string shortData = "5,0,15,22,48,8,16,1,Y, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15";
    const std::string dataVersion0 = "5,0,15,22,48,8,16,N" + chrData;
    // Version 0 lines carry no brightness, while from version 1 a brightness sits before the flag.
    // Only "Y" marks the default. Palette numbers 65551, 300 and 304 are expected to come out as
    // 15, 44 and 48. A trailing comma is accepted. CHR RAM needs 16 data bytes even in version 0,
    // while CHR ROM ignores them. Ids outside 0 to 511, non-numbers, empty fields, "nan", a bad
    // data byte and an id beyond 32 bits are refused.
    const tileLineCase cases[] = {
        {"5,0,15,22,48,8,16,N", 0, false, true, 5, 0, k, 8, 16, 1.0f, false},
        {"5,0,15,22,48,8,16,Y", 0, false, true, 5, 0, k, 8, 16, 1.0f, true},
        {"5,3,15,22,48,8,16,0.75,Y", 1, false, true, 5, 3, k, 8, 16, 0.75f, true},
        {"5,0,15,22,48,8,16,0.5,N,", 2, false, true, 5, 0, k, 8, 16, 0.5f, false},
        {"5,0,15,22,48,8,16,1,y", 2, false, true, 5, 0, k, 8, 16, 1.0f, false},
        {"511,0,15,22,48,-8,16,1,N", 2, false, true, 511, 0, k, -8, 16, 1.0f, false},
        {"5,0,65551,300,304,8,16,1,N", 2, false, true, 5, 0, makePaletteKey(15, 44, 48), 8, 16, 1.0f, false},
        {withData.c_str(), 2, true, true, 5, 0, k, 8, 16, 1.0f, true},
        {dataVersion0.c_str(), 0, true, true, 5, 0, k, 8, 16, 1.0f, false},
        {withData.c_str(), 2, false, true, 5, 0, k, 8, 16, 1.0f, true},  // CHR ROM ignores the data
        // skipped
        {"1,2,", 0, false, false},
        {"5,0,15,22,48,8,16", 0, false, false},
        {"5,0,15,22,48,8,16,N", 1, false, false},  // version 1 needs the brightness
        {"5,0,15,22,48,8,16,1,Y", 2, true, false},  // CHR RAM needs the tile data
        {shortData.c_str(), 2, true, false},
        {"512,0,15,22,48,8,16,1,N", 2, false, false},
        {"-1,0,15,22,48,8,16,1,N", 2, false, false},
        {"5,a,15,22,48,8,16,1,N", 2, false, false},
        {"5,0,15,22,48,8,,1,N", 2, false, false},
        {"5,0,15,22,48,8,16,bright,N", 2, false, false},
        {"5,0,15,22,48,8,16,nan,N", 2, false, false},
        {"5,0,15,22,48,8,16,1,N, 1, x, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16", 2, true, false},
        {"99999999999,0,15,22,48,8,16,1,N", 2, false, false},
    };
    for (const tileLineCase& c : cases) {
        SCOPED_TRACE(std::string(c.rest) + " version " + std::to_string(c.version));
        packTileLine line;
        ASSERT_EQ(parsePackTileLine(c.rest, c.version, c.chrRam, 512, line), c.read);
        if (!c.read) continue;
        EXPECT_EQ(line.tileId, c.tileId);
        EXPECT_EQ(line.mapping.sourceIndex, c.sourceIndex);
        EXPECT_EQ(line.mapping.paletteKey, c.key);
        EXPECT_EQ(line.mapping.x, c.x);
        EXPECT_EQ(line.mapping.y, c.y);
        EXPECT_EQ(line.mapping.brightness, c.brightness);
        EXPECT_EQ(line.isDefault, c.isDefault);
        // Without CHR RAM the data stays zero even when the line carries it.
        EXPECT_EQ(line.mapping.tileData[0], c.chrRam ? 1 : 0);
        EXPECT_EQ(line.mapping.tileData[15], c.chrRam ? 16 : 0);
    }
}

// The newest format writes no spaces, source 0, brightness 1 as "1" and the default flag as "Y".
TEST(packTileLine, writesTheNewestVersionByteForByte) {
    packTileLine line;
    line.tileId = 37;
    line.mapping.paletteKey = makePaletteKey(22, 39, 15);
    line.mapping.x = 128;
    line.mapping.y = 64;
    line.isDefault = true;
    EXPECT_EQ(formatPackTileLine(line, false), "37,0,22,39,15,128,64,1,Y");
    for (int i = 0; i < 16; ++i) line.mapping.tileData[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(formatPackTileLine(line, true), "37,0,22,39,15,128,64,1,Y" + chrData);

    line.isDefault = false;
    line.mapping.brightness = 0.75f;
    line.mapping.x = 1234567;  // "%g" would write 1.23457e+06 and read back 1
    EXPECT_EQ(formatPackTileLine(line, false), "37,0,22,39,15,1234567,64,0.75,N");
    // Six significant digits, with no exponent for this value.
    EXPECT_EQ(formatPackNumber(1.0f / 3.0f), "0.333333");
}

// groupOfTile finds or makes the tile's group. A default mapping sets defaultIndex to the place it
// is about to take.
void addMapping(video& v, int32_t tileId, const tileMapping& m, bool isDefault = false) {
    tileGroup& group = groupOfTile(v.packGroups, v.packGroupIndex.get(), tileId, -1);
    if (isDefault) group.defaultIndex = static_cast<int32_t>(group.mappings.size());
    group.mappings.push_back(m);
}

tileMapping mapping(int32_t image, paletteKey key, int32_t x, int32_t y, float brightness = 1.0f) {
    tileMapping m;
    m.sourceIndex = image;
    m.paletteKey = key;
    m.x = x;
    m.y = y;
    m.brightness = brightness;
    return m;
}

// isBackground is not compared here.
bool sameMapping(const tileMapping& a, const tileMapping& b) {
    return a.sourceIndex == b.sourceIndex && a.paletteKey == b.paletteKey && a.x == b.x && a.y == b.y &&
           a.brightness == b.brightness && std::memcmp(a.tileData, b.tileData, 16) == 0;
}

class graphicsPack : public packFixture {};

TEST_F(graphicsPack, savesTheExamplePackByteForByte) {
    ASSERT_TRUE(loadGame(1, 1));
    v->loadPack();
    v->addPackImage("a.png");
    addMapping(*v, 37, mapping(0, makePaletteKey(22, 39, 15), 128, 64), true);
    ASSERT_TRUE(v->savePack());
    // Header lines come first, then images, then tiles. Scale 2 is written although it was never
    // set.
    EXPECT_EQ(readText(packFile("hires.txt")), "<ver>2\n<scale>2\n<img>a.png\n<tile>37,0,22,39,15,128,64,1,Y\n");
    std::vector<uint8_t> colours = readFileBytes(packFile("palette.dat"));
    // 64 colours times three bytes.
    ASSERT_EQ(colours.size(), 192u);
    EXPECT_EQ(colours[3 * 0x16], 0xFF);  // 0x16 is FF2200
    EXPECT_EQ(colours[3 * 0x16 + 1], 0x22);
    EXPECT_EQ(colours[3 * 0x16 + 2], 0x00);
}

TEST_F(graphicsPack, readsVersionsScaleDefaultsAndLateImagesWithEitherLineEnd) {
    ASSERT_TRUE(loadGame(1, 1));
    // The first tile line comes before any "<ver>" line, so it is read as version 0 without
    // brightness. Its image 1 is only listed further down. Version 1 applies from its own line on.
    const char* lines[] = {
        "<scale>4",
        "<tile>5,1,15,22,48,8,16,N",   // version 0, naming an image listed further down
        "",
        "some other line",
        "<ver>1",
        "<tile>5,0,15,22,49,0,0,0.5,Y",
        "<tile>5,0,15,22,50,0,8,1,Y",  // the later default wins
        "<tile>6,7,1,2,3,0,0,1,N",     // image 7 never appears
        "<img>a.png",
        "<img>b.png",
    };
    // palette.dat is read only from version 2
    std::vector<uint8_t> grey(192, 0x42);
    writeFileBytes(packFile("palette.dat"), grey);
    for (const char* lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
        std::string text;
        for (const char* line : lines) text += std::string(line) + lineEnd;
        writeText(packFile("hires.txt"), text);
        v->clearPack();
        v->loadPack();
        EXPECT_EQ(v->packScale, 4);
        ASSERT_EQ(v->packImages.size(), 2u);
        EXPECT_EQ(v->packImages[0].fileName, "a.png");
        EXPECT_EQ(v->packImages[1].fileName, "b.png");
        // One pixel buffer for each listed image.
        EXPECT_EQ(v->packPixels.size(), 2u);
        ASSERT_EQ(v->packGroups.size(), 2u);
        ASSERT_EQ(v->packGroupIndex[5], 0);
        ASSERT_EQ(v->packGroupIndex[6], 1) << "a mapping of a missing image is kept";
        EXPECT_EQ(v->packGroups[1].mappings[0].sourceIndex, 7);
        const tileGroup& g = v->packGroups[0];
        EXPECT_EQ(g.tileId, 5);
        // Two lines say "Y", and the later one, the third mapping, is the default.
        EXPECT_EQ(g.defaultIndex, 2);
        ASSERT_EQ(g.mappings.size(), 3u);
        EXPECT_TRUE(sameMapping(g.mappings[0], mapping(1, makePaletteKey(15, 22, 48), 8, 16)));
        EXPECT_TRUE(sameMapping(g.mappings[1], mapping(0, makePaletteKey(15, 22, 49), 0, 0, 0.5f)));
        EXPECT_TRUE(sameMapping(g.mappings[2], mapping(0, makePaletteKey(15, 22, 50), 0, 8)));
        // The palette stays built-in because no version 2 line was read.
        EXPECT_EQ(v->palette[0x16], defaultPalette[0x16]);
    }
}

// Windows editors begin a file with a byte-order mark: the version line under it is
// still seen, so brightness, defaults and the palette file are kept, and a save
// writes the same file without it.
TEST_F(graphicsPack, aByteOrderMarkHidesNoLine) {
    ASSERT_TRUE(loadGame(1, 1));
    const std::string text = "<ver>2\n<scale>4\n<img>a.png\n<tile>5,0,15,22,48,8,16,0.5,Y\n<tile>5,0,15,22,49,8,16,1,N\n";
    writeText(packFile("hires.txt"), "\xEF\xBB\xBF" + text);
    const std::vector<uint8_t> colours(192, 0x40);
    writeFileBytes(packFile("palette.dat"), colours);
    v->loadPack();
    EXPECT_EQ(v->packScale, 4);
    ASSERT_NE(v->packGroupIndex[5], -1);
    const tileGroup& group = v->packGroups[size_t(v->packGroupIndex[5])];
    // Default 0 comes from the first line's "Y" read after its brightness, which shows the version
    // line under the mark was seen.
    EXPECT_EQ(group.defaultIndex, 0);
    ASSERT_EQ(group.mappings.size(), 2u);
    EXPECT_EQ(group.mappings[0].brightness, 0.5f);
    // Every byte 0x40 gives 0x404040FF: three colour bytes, then full alpha.
    EXPECT_EQ(v->palette[0], 0x404040FFu);
    ASSERT_TRUE(v->savePack());
    // The pack is saved without the mark.
    EXPECT_EQ(readText(packFile("hires.txt")), text);
    EXPECT_EQ(readFileBytes(packFile("palette.dat")), colours);
}

TEST_F(graphicsPack, takesOnlyWholePalettesAndTheScalesAnAtlasHolds) {
    ASSERT_TRUE(loadGame(1, 1));
    std::vector<uint8_t> colours(192);
    // Bytes 0 to 191 make each colour's source bytes recognisable.
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i);
    writeFileBytes(packFile("palette.dat"), colours);
    writeText(packFile("hires.txt"), "<ver>2\n<scale>3\n");
    // The cleared entry must be refilled from the file.
    v->palette[1] = 0;
    v->loadPack();
    // Scale 3 is not taken, so the default 2 stays.
    EXPECT_EQ(v->packScale, 2);
    // Colour 0 comes from bytes 0, 1 and 2 with alpha FF. Colour 63 comes from bytes 189, 190 and
    // 191, i.e. BD, BE and BF.
    EXPECT_EQ(v->palette[0], 0x000102FFu);
    EXPECT_EQ(v->palette[63], 0xBDBEBFFFu);

    // A short file is not a palette; the load still restores the built-in one.
    colours.resize(191);
    // 191 bytes, one short of 64 whole colours.
    writeFileBytes(packFile("palette.dat"), colours);
    v->clearPack();
    v->loadPack();
    EXPECT_EQ(v->palette[0], defaultPalette[0]);
    // loadPalette reports false for both a short and a missing file and leaves the built-in
    // colours.
    EXPECT_FALSE(v->loadPalette(packFile("palette.dat")));
    EXPECT_FALSE(v->loadPalette(packFile("missing.dat")));
    EXPECT_EQ(v->palette[63], defaultPalette[63]);
}

TEST_F(graphicsPack, saveLoadSaveGivesTheSameBytes) {
    for (bool chrRam : {false, true}) {
        SCOPED_TRACE(chrRam ? "CHR RAM" : "CHR ROM");
        ASSERT_TRUE(loadGame(2, chrRam ? 0 : 1));
        v->clearPack();
        v->loadPack();
        v->packScale = 4;
        v->palette[0x20] = 0x123456FF;
        v->addPackImage("one.png");
        v->addPackImage("two.png");
        // Palette number 0x1FF and brightness 0.75 must survive the round trip.
        tileMapping a = mapping(1, makePaletteKey(0x1FF, 2, 3), 16, 24, 0.75f);
        tileMapping b = mapping(0, makePaletteKey(4, 5, 6), -8, 0);
        for (int i = 0; i < 16; ++i) {
            a.tileData[i] = static_cast<uint8_t>(i * 17);
            b.tileData[i] = static_cast<uint8_t>(255 - i);
        }
        addMapping(*v, 40, a);  // created first, written last
        addMapping(*v, 40, b, true);
        addMapping(*v, 3, b);
        ASSERT_TRUE(v->savePack());
        const std::string first = readText(packFile("hires.txt"));
        const std::vector<uint8_t> firstPalette = readFileBytes(packFile("palette.dat"));

        v->clearPack();
        v->loadPack();
        EXPECT_EQ(v->packScale, 4);
        EXPECT_EQ(v->palette[0x20], 0x123456FFu);
        ASSERT_EQ(v->packGroups.size(), 2u);
        EXPECT_EQ(v->packGroups[0].tileId, 3);  // sorted by tile id now
        const tileGroup& g = v->packGroups[v->packGroupIndex[40]];
        ASSERT_EQ(g.mappings.size(), 2u);
        EXPECT_EQ(g.defaultIndex, 1);
        tileMapping expectA = a, expectB = b;
        // Only CHR RAM packs keep tile data, so on CHR ROM the expected data is zero.
        if (!chrRam) {
            std::memset(expectA.tileData, 0, 16);
            std::memset(expectB.tileData, 0, 16);
        }
        EXPECT_TRUE(sameMapping(g.mappings[0], expectA));
        EXPECT_TRUE(sameMapping(g.mappings[1], expectB));

        ASSERT_TRUE(v->savePack());
        // The second save must give the same bytes as the first.
        EXPECT_EQ(readText(packFile("hires.txt")), first);
        EXPECT_EQ(readFileBytes(packFile("palette.dat")), firstPalette);
    }
}

// The model knows the folder, tile ids and CHR kind it was loaded for: it goes back
// there whatever was loaded since, and never into the folder of the game loaded now.
TEST_F(graphicsPack, savesIntoThePackItWasLoadedFromWhateverWasLoadedSince) {
    ASSERT_TRUE(loadGame(1, 1));
    writeText(packFile("hires.txt"), "<ver>2\n<tile>3,0,1,2,3,0,0,1,N\n<img>keep.png\n");
    v->loadPack();
    // The pack was just loaded for the current game, so it matches the cartridge.
    EXPECT_TRUE(v->packMatchesCartridge());
    const std::string saved = "<ver>2\n<scale>2\n<img>keep.png\n<tile>3,0,1,2,3,0,0,1,N\n";

    // Another game, with CHR RAM and twice the tile ids, loaded since.
    ASSERT_TRUE(loadImage(inesBuilder(1, 0), "other.nes"));
    EXPECT_FALSE(v->packMatchesCartridge());
    EXPECT_TRUE(v->savePack());
    EXPECT_EQ(readText(packFile("hires.txt")), saved) << "written as a CHR-ROM pack of 512 tile ids";
    // No folder is made for the other game.
    EXPECT_FALSE(std::filesystem::exists(folder.file("other")));

    // A ROM that fails to load since.
    std::vector<uint8_t> truncated = inesBuilder(1, 1).bytes();
    truncated.resize(100);
    writeFileBytes(folder.file("broken.nes"), truncated);
    gCartridge->loadRom(folder.file("broken.nes"));
    // The 100-byte ROM fails to load.
    ASSERT_FALSE(gCartridge->loaded);
    // Removing hires.txt shows that the save really writes it again.
    std::filesystem::remove(packFile("hires.txt"));
    EXPECT_TRUE(v->savePack());
    EXPECT_EQ(readText(packFile("hires.txt")), saved);
    EXPECT_FALSE(std::filesystem::exists(folder.file("broken")));

    // A model of no game has no folder to go to; before any load there is none at all.
    gCartridge->loadRom("");
    v->clearPack();
    v->loadPack();
    EXPECT_FALSE(v->savePack());
    v->clearPack();
    // After loadGame without loadPack nothing is loaded, so savePack refuses and the old file
    // stays.
    ASSERT_TRUE(loadGame(1, 1));
    EXPECT_FALSE(v->savePack());
    EXPECT_EQ(readText(packFile("hires.txt")), saved);
}

TEST_F(graphicsPack, aFailedSaveLeavesTheOldPack) {
    ASSERT_TRUE(loadGame(1, 1));
    writeText(packFile("hires.txt"), "<ver>2\n<img>keep.png\n");
    v->loadPack();
    v->addPackImage("new.png");
    std::filesystem::create_directory(packFile("hires.txt.tmp"));  // the new file cannot be made
    EXPECT_FALSE(v->savePack());
    EXPECT_EQ(readText(packFile("hires.txt")), "<ver>2\n<img>keep.png\n");
    EXPECT_EQ(readFileBytes(packFile("palette.dat")).size(), 192u);  // still written
}

TEST_F(graphicsPack, aPackFolderThatIsAFileIsNeitherReadNorWritten) {
    ASSERT_TRUE(loadGame(1, 1));
    // A file named "game" stands where the pack folder would be.
    writeText(folder.file("game"), "<ver>2\n<img>a.png\n");
    v->loadPack();
    EXPECT_TRUE(v->packImages.empty());
    // The index table still exists, with -1 up to the last id, 511.
    ASSERT_NE(v->packGroupIndex, nullptr);
    EXPECT_EQ(v->packGroupIndex[511], -1);
    EXPECT_FALSE(v->savePack());
    EXPECT_EQ(readText(folder.file("game")), "<ver>2\n<img>a.png\n");

    v->clearPack();
    // clearPack releases the index table and the image pixels.
    EXPECT_EQ(v->packGroupIndex, nullptr);
    EXPECT_TRUE(v->packPixels.empty());
}

// Mappings naming an image the pack does not have (a hand-edited file, an image line
// removed) are kept and saved back; the lookup draws the console's pixels for them.
TEST_F(graphicsPack, keepsMappingsOfImagesThePackDoesNotHave) {
    ASSERT_TRUE(loadGame(1, 1));
    // Images 7 and -1 are outside the three listed images, and so is image 3.
    const std::string text = "<ver>2\n<scale>2\n<img>a.png\n<img>b.png\n<img>c.png\n"
                             "<tile>11,7,1,2,3,0,0,1,N\n<tile>11,-1,1,2,4,0,0,1,Y\n<tile>12,3,1,2,3,8,8,0.5,Y\n";
    writeText(packFile("hires.txt"), text);
    v->loadPack();
    ASSERT_NE(v->packGroupIndex[11], -1);
    const tileGroup& g = v->packGroups[size_t(v->packGroupIndex[11])];
    ASSERT_EQ(g.mappings.size(), 2u);
    EXPECT_EQ(g.mappings[0].sourceIndex, 7);
    EXPECT_EQ(g.mappings[1].sourceIndex, -1);
    // The "Y" mapping is the default even though its image is missing.
    EXPECT_EQ(g.defaultIndex, 1);
    ASSERT_TRUE(v->savePack());
    EXPECT_EQ(readText(packFile("hires.txt")), text);

    // The cache is emptied so the lookup below is done afresh.
    v->emptyTileCache();
    // Tile 12's only mapping names image 3, which does not exist.
    const tileLocation at = v->lookupTile(true, 12, 0, makePaletteKey(1, 2, 3), 0xFF, 0x00, 0);
    // The console's own tile is used at scale 1 and brightness 1. The atlas pixel at the returned
    // spot is expected to be palette entry 1.
    EXPECT_EQ(at.scale, 1);
    EXPECT_EQ(at.brightness, 1.0f);
    EXPECT_EQ(v->bgAtlasPixels[size_t(at.y) * video::atlasWidth + size_t(at.x)], v->palette[1]);
}

// Only the line end ("\n", with a carriage return before it) ends a line: a name that
// ends in a carriage return of its own keeps it through a save and a load.
TEST_F(graphicsPack, anImageNameEndingInACarriageReturnKeepsIt) {
    ASSERT_TRUE(loadGame(1, 1));
    // "a.png\r\r\n" ends its line at "\r\n" and keeps one CR in the name. "d.png\r" at the end of
    // the file has no "\n", so its CR stays.
    writeText(packFile("hires.txt"), "<ver>2\r\n<img>a.png\r\r\n<img>b.png\r\n<img>c.png\r\r\r\n<img>d.png\r");
    v->loadPack();
    const std::vector<std::string> names = {"a.png\r", "b.png", "c.png\r\r", "d.png\r"};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written by hand" : "as saved");
        ASSERT_EQ(v->packImages.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(v->packImages[i].fileName, names[i]);
        ASSERT_TRUE(v->savePack());
        v->clearPack();
        v->loadPack();
    }
    // Names ending in a CR are written with a "\r\n" end, and the others with "\n".
    EXPECT_EQ(readText(packFile("hires.txt")),
              "<ver>2\n<scale>2\n<img>a.png\r\r\n<img>b.png\n<img>c.png\r\r\r\n<img>d.png\r\r\n");
}

// A save that fails says what failed.
TEST_F(graphicsPack, aFailedSaveSaysWhatFailed) {
    ASSERT_TRUE(loadGame(1, 1));
    // The save result carries problem text; before loadPack it asks for a load first.
    EXPECT_EQ(v->savePack().problem, "load the pack data of the game first.") << "nothing loaded yet";
    v->loadPack();
    const std::string pack = folder.file("game");
    const struct {
        const char* what;
        std::string blocked;  // a folder in the way of this file, or a file in the way of the pack folder
        bool blockedByFile;
        std::string problem;
    } cases[] = {
        {"the pack folder is a file", pack, true, "the folder " + pack + " cannot be made."},
        {"hires.txt cannot be replaced", pack + "/hires.txt.tmp", false, pack + "/hires.txt cannot be written."},
        {"palette.dat cannot be replaced", pack + "/palette.dat.tmp", false, pack + "/palette.dat cannot be written."},
        {"nothing in the way", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no pack folder at all.
        std::filesystem::remove_all(pack);
        if (c.blockedByFile)
            writeText(c.blocked, "");
        else if (!c.blocked.empty())
            std::filesystem::create_directories(c.blocked);
        const packSaveResult saved = v->savePack();
        EXPECT_EQ(saved.problem, c.problem);
        // The result converts to true only when it holds no problem.
        EXPECT_EQ(bool(saved), c.problem.empty());
    }
}

// A named pipe in place of the pack's files is never opened for reading.
TEST_F(graphicsPack, namedPipesInPlaceOfThePacksFilesAreNotRead) {
    ASSERT_TRUE(loadGame(1, 1));
    {
        // A FIFO stands at hires.txt. readerWaited staying false means loadPack never opened it.
        namedPipe pipe(packFile("hires.txt"));
        ASSERT_TRUE(pipe.made);
        v->loadPack();
        EXPECT_FALSE(pipe.readerWaited());
        EXPECT_TRUE(v->packImages.empty());
    }
    writeText(packFile("hires.txt"), "<ver>2\n<img>a.png\n");
    // With a real hires.txt but palette.dat a pipe, the image loads and the palette stays
    // built-in.
    namedPipe pipe(packFile("palette.dat"));
    ASSERT_TRUE(pipe.made);
    v->clearPack();
    v->loadPack();
    EXPECT_FALSE(pipe.readerWaited());
    EXPECT_EQ(v->packImages.size(), 1u);
    EXPECT_EQ(v->palette[0x16], defaultPalette[0x16]);
}

}  // namespace
