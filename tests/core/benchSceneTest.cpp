// The benchmark's status-bar scene: every variant draws the same frames, split where
// sprite 0 sits, and the scene program writes the ROMs that mirvo-bench runs.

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
#include "core/apu.h"
#include "core/cartridge.h"
#include "core/emulation.h"
#include "core/input.h"
#include "core/ppu.h"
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

// A scene run through the emulation pass with both pads plugged in.
class sceneGame : public coreFixture {
protected:
    void TearDown() override {
        if (gCpu) destroyGameObjects();
        gInput = nullptr;
        coreFixture::TearDown();
    }
    input pads;
};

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

    // On the other boards, and with the pads and the sound, the same frames.
    for (const namedScene& scene : namedScenes) {
        SCOPED_TRACE(scene.name);
        const std::string rom = folder.file(std::string(scene.name) + ".nes");
        writeFileBytes(rom, buildSceneRom(scene.variant));
        EXPECT_EQ(pictureAt(rom, 20), early);
        EXPECT_EQ(pictureAt(rom, 44), late);
    }
}

// What each board is: its mapper, and CHR RAM or one 8 KB bank of CHR ROM.
TEST_F(sceneGame, sceneBoardsAreTheirMappers) {
    struct row {
        sceneBoard board;
        uint8_t mapperNumber, chrBanks;
    };
    const row rows[] = {{sceneBoard::nromChrRam, 0, 0},  {sceneBoard::cnromChrRom, 3, 1},
                        {sceneBoard::mmc1ChrRom, 1, 1},  {sceneBoard::mmc1ChrRam, 1, 0},
                        {sceneBoard::uxromChrRam, 2, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(int(r.mapperNumber));
        sceneVariant variant;
        variant.board = r.board;
        ASSERT_TRUE(loadBytes(buildSceneRom(variant)));
        EXPECT_EQ(gCartridge->mapperNumber, r.mapperNumber);
        EXPECT_EQ(gCartridge->chrBanks, r.chrBanks);
        EXPECT_EQ(gCartridge->prgBanks, 1);
    }
    sceneVariant padsScene;
    ASSERT_TRUE(findScene("pads", padsScene));
    EXPECT_EQ(padsScene.wait, sceneWait::timed);
    EXPECT_EQ(padsScene.board, sceneBoard::cnromChrRom);
    EXPECT_TRUE(padsScene.padsAndSound);
}

// The lines on which the scene stores what it reads of the pads, by read (0-2), as the
// CPU writes the bytes; the PPU runs up to each write to tell.
std::vector<uint16_t> padReadLines[3];
uint8_t notePadRead(uint16_t address, uint8_t value) {
    if (address >= padBytes && address < padBytes + 6) {
        gPpu->sync();
        padReadLines[(address - padBytes) % 3].push_back(gPpu->scanline);
    }
    return value;
}

// Each frame the pads variant reads both pads three times, below the split, in the
// middle of the screen and near its bottom, and writes the sound registers.
TEST_F(sceneGame, padsVariantReadsBothPadsThreeTimesAFrameAndWritesTheSound) {
    sceneVariant variant;
    ASSERT_TRUE(findScene("pads", variant));
    ASSERT_TRUE(loadBytes(buildSceneRom(variant)));
    gInput = &pads;
    gLinks.onRamWrite = notePadRead;
    createGameObjects();
    resetGameObjects();
    // Pad 1 and pad 2 by frame, bit i for binding i (A, B, Select, Start, Up, Down,
    // Left, Right); the scene stores the bits in reading order, A in bit 7.
    const uint8_t held[][2] = {{0x81, 0x42}, {0x00, 0xFF}, {0x18, 0x24}, {0xFF, 0x00}};
    for (int frame = 0; frame < 30; ++frame) {
        const uint8_t* buttons = held[frame % 4];
        for (int i = 0; i < 2 * input::padButtons; ++i)
            pads.bindings[i].pressed = buttons[i / input::padButtons] >> (i % input::padButtons) & 1;
        for (std::vector<uint16_t>& lines : padReadLines) lines.clear();
        int passes = 0;
        do {
            cpuStep();
            irqStep();
            ASSERT_LT(++passes, 100000);
        } while (!gPpu->frameComplete);
        frameEnd();
        if (frame < 10) continue;  // the set-up's frames
        SCOPED_TRACE(frame);
        const uint8_t* ram = gSysMemory->ram;
        for (int pad = 0; pad < 2; ++pad) {
            uint8_t expected = 0;
            for (int i = 0; i < input::padButtons; ++i) expected |= (buttons[pad] >> i & 1) << (7 - i);
            for (int read = 0; read < 3; ++read) EXPECT_EQ(ram[padBytes + 3 * pad + read], expected);
        }
        // Eight bits of each pad per read, all on visible lines from the split on.
        for (int read = 0; read < 3; ++read) {
            ASSERT_EQ(padReadLines[read].size(), 16u);
            for (uint16_t line : padReadLines[read]) {
                EXPECT_GE(line, 28);
                EXPECT_LT(line, 240);
            }
        }
        EXPECT_LT(padReadLines[0].back(), padReadLines[1].front());
        EXPECT_LT(padReadLines[1].back(), padReadLines[2].front());
        EXPECT_GE(padReadLines[1].front(), 90);
        EXPECT_LE(padReadLines[1].back(), 150);
        // The four tone channels sound, the first pulse at a pitch that follows the
        // scroll byte the frame's NMI counted on.
        gApu->sync();
        const lengthUnit* channels[] = {&gApu->pulse1Length, &gApu->pulse2Length, &gApu->triangleLength,
                                        &gApu->noiseLength};
        for (const lengthUnit* channel : channels) {
            EXPECT_EQ(channel->enabled, 1);
            EXPECT_GT(channel->length, 0);
        }
        EXPECT_EQ(gApu->pulse1Period & 0xFF, ram[0]);
    }
}

TEST(benchScene, sceneProgramWritesTheRomForTheBench) {
    tempFolder folder;
    const std::string bin = MIRVO_BINARY_DIR;
    for (const namedScene& scene : namedScenes) {
        SCOPED_TRACE(scene.name);
        const std::string rom = folder.file(std::string(scene.name) + ".nes");
        ASSERT_EQ(runProgram("'" + bin + "/mirvo-scene' " + scene.name + " '" + rom + "'"), 0);
        EXPECT_EQ(readFileBytes(rom), buildSceneRom(scene.variant));
        EXPECT_EQ(runProgram("'" + bin + "/mirvo-bench' '" + rom + "' 5 > '" + folder.file("out.txt") + "'"), 0);
    }
    // polling and timed are the NROM scenes with CHR RAM, as they always were.
    for (sceneWait wait : {sceneWait::polling, sceneWait::timed}) {
        sceneVariant variant;
        ASSERT_TRUE(findScene(wait == sceneWait::polling ? "polling" : "timed", variant));
        EXPECT_EQ(buildSceneRom(variant), buildSceneRom(wait));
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

    // A PNG, the only kind of image a pack holds: 8-bit RGBA.
    const std::vector<uint8_t> png = readFileBytes(folder.file("two banks/tiles.png"));
    ASSERT_GE(png.size(), 33u);
    const auto word = [&](size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
    const int width = word(16), height = word(20);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 16),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'}));
    EXPECT_EQ(png[24], 8);  // bits per sample
    EXPECT_EQ(png[25], 6);  // RGBA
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
