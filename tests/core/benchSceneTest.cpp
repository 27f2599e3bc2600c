// The benchmark's status-bar scene: both variants draw the same frames, split where
// sprite 0 sits, and the scene program writes the ROM that mirvo-bench runs.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/sceneRom.h"
#include "tests/support/inesBuilder.h"
#include "tools/romtest/runner.h"

namespace {

std::vector<uint32_t> pictureAt(const std::string& rom, uint32_t frames) {
    romOptions options;
    options.romPath = rom;
    options.frames = frames;
    options.keepPicture = true;
    const romRun run = runRom(options);
    EXPECT_EQ(run.frames, frames) << run.error;
    return run.picture;
}

bool sameRows(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int first, int last) {
    for (int i = first * 256; i < (last + 1) * 256; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

int runProgram(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(benchScene, pollingAndTimedVariantsDrawTheSameSplitFrames) {
    tempFolder folder;
    const std::string polling = folder.file("polling.nes"), timed = folder.file("timed.nes");
    writeFileBytes(polling, buildSceneRom(sceneWait::polling));
    writeFileBytes(timed, buildSceneRom(sceneWait::timed));
    // Frames 20 and 44 lie three 8-pixel scroll steps apart.
    const std::vector<uint32_t> early = pictureAt(polling, 20), late = pictureAt(polling, 44);
    ASSERT_EQ(early.size(), 256u * 240u);
    ASSERT_EQ(late.size(), early.size());
    EXPECT_EQ(pictureAt(timed, 20), early);
    EXPECT_EQ(pictureAt(timed, 44), late);
    // The status bar (lines 0-28, the split coming after line 28's hit) stands; the
    // playfield under it scrolls.
    EXPECT_TRUE(sameRows(early, late, 0, 28));
    EXPECT_FALSE(sameRows(early, late, 29, 29));
    EXPECT_FALSE(sameRows(early, late, 100, 239));
}

TEST(benchScene, sceneProgramWritesTheRomForTheBench) {
    tempFolder folder;
    const std::string bin = MIRVO_BINARY_DIR;
    for (const char* variant : {"polling", "timed"}) {
        SCOPED_TRACE(variant);
        const std::string rom = folder.file(std::string(variant) + ".nes");
        ASSERT_EQ(runProgram("'" + bin + "/mirvo-scene' " + variant + " '" + rom + "'"), 0);
        EXPECT_EQ(readFileBytes(rom),
                  buildSceneRom(std::string(variant) == "polling" ? sceneWait::polling : sceneWait::timed));
        EXPECT_EQ(runProgram("'" + bin + "/mirvo-bench' '" + rom + "' 5 > '" + folder.file("out.txt") + "'"), 0);
    }
    const std::string quiet = " 2> '" + folder.file("err.txt") + "'";
    EXPECT_EQ(runProgram("'" + bin + "/mirvo-scene' sideways '" + folder.file("x.nes") + "'" + quiet), 3);
    EXPECT_EQ(runProgram("'" + bin + "/mirvo-scene' polling" + quiet), 3);
    EXPECT_EQ(runProgram("'" + bin + "/mirvo-scene' polling '" + folder.path + "/missing/x.nes'" + quiet), 3);
}

// The pack for mirvo-bench --picture cache: every tile id of a CHR-ROM cartridge
// mapped by default to its own square of one image, which holds them all.
TEST(benchScene, sceneProgramWritesAPackThatMapsEveryTile) {
    tempFolder folder;
    const std::string bin = MIRVO_BINARY_DIR;
    const std::string rom = folder.file("two banks.nes");
    writeFileBytes(rom, inesBuilder(1, 2).bytes());
    ASSERT_EQ(runProgram("'" + bin + "/mirvo-scene' pack '" + rom + "'"), 0);

    // A PNG, the only kind of image a pack holds: 8-bit RGB.
    const std::vector<uint8_t> png = readFileBytes(folder.file("two banks/tiles.png"));
    ASSERT_GE(png.size(), 33u);
    const auto word = [&](size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    const int width = word(16), height = word(20);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 16),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'}));
    EXPECT_EQ(png[24], 8);  // bits per sample
    EXPECT_EQ(png[25], 2);  // RGB
    EXPECT_EQ(width, 512);

    const std::vector<uint8_t> text = readFileBytes(folder.file("two banks/hires.txt"));
    std::istringstream lines(std::string(text.begin(), text.end()));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "<ver>2");
    std::getline(lines, line);
    EXPECT_EQ(line, "<scale>2");
    std::getline(lines, line);
    EXPECT_EQ(line, "<img>tiles.png");
    std::set<std::pair<int, int>> squares;
    int tiles = 0;
    for (; std::getline(lines, line); ++tiles) {
        int id = -1, image = -1, c1 = -1, c2 = -1, c3 = -1, x = -1, y = -1;
        float brightness = 0;
        char isDefault = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "<tile>%d,%d,%d,%d,%d,%d,%d,%f,%c", &id, &image, &c1, &c2, &c3, &x, &y,
                              &brightness, &isDefault),
                  9)
            << line;
        EXPECT_EQ(id, tiles);
        EXPECT_EQ(image, 0);
        EXPECT_EQ(isDefault, 'Y');
        EXPECT_TRUE(x >= 0 && y >= 0 && x + 16 <= width && y + 16 <= height) << line;
        EXPECT_TRUE(squares.insert({x, y}).second) << line;
    }
    EXPECT_EQ(tiles, 1024);

    const std::string quiet = " 2> '" + folder.file("err.txt") + "'";
    const std::string chrRam = folder.file("scene.nes"), junk = folder.file("junk.nes");
    writeFileBytes(chrRam, buildSceneRom(sceneWait::timed));
    writeFileBytes(junk, std::vector<uint8_t>(40, 'x'));
    for (const std::string& refused : {chrRam, junk, folder.file("missing.nes")}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(runProgram("'" + bin + "/mirvo-scene' pack '" + refused + "'" + quiet), 3);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(refused).replace_extension()));
    }
}

}  // namespace
