#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/apu.h"
#include "core/cpu.h"
#include "core/emulation.h"
#include "core/gameSession.h"
#include "core/input.h"
#include "core/mapper.h"
#include "core/ppu.h"
#include "core/renderer.h"
#include "core/saveFailures.h"
#include "tests/support/busyGame.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/inesBuilder.h"
#include "tests/support/namedPipe.h"
#include "tests/support/testRoms.h"
#include "tools/romtest/runner.h"

namespace {

// Sizes of the fixed parts, and where the small parts start in a CHR-ROM file.
constexpr size_t chrRamSize = 16384;
constexpr size_t fixedSize = 32562;
constexpr size_t memoryStart = 8192 + 4096;
constexpr size_t mapperStart = memoryStart + 6469;

// Hashes everything the PPU hands the picture, frame by frame, so two runs that
// draw the same frames give the same hashes.
class hashingRenderer : public renderer {
public:
    static constexpr uint64_t emptyFrame = 1469598103934665603ull;
    uint64_t hash = 0;

    void beginFrame() override { hash = emptyFrame; }
    void beginLine(uint16_t line) override { mix(&line, sizeof line); }
    void emitBackgroundTile(uint16_t line, uint8_t column) override {
        const ppu& p = *gPpu;
        mix(&line, sizeof line);
        for (int c = column; c <= column + 1; ++c) {
            mix(&p.lineTiles[c], 1);
            mix(&p.linePalettes[c], 1);
            mix(p.linePatterns[c], 2);
            mix(&p.lineTileIds[c], 4);
            mix(&p.lineChrAddresses[c], 4);
        }
        mix(&p.fineX, 1);
    }
    void emitSpriteRow(uint16_t line, uint16_t dot, uint8_t slot) override {
        const ppu& p = *gPpu;
        mix(&line, sizeof line);
        mix(&dot, sizeof dot);
        const int s = slot & 7;
        mix(p.spritePatterns[s], 2);
        mix(p.lineSprites[s], 4);
        mix(&p.spriteTileIds[s], 4);
    }

private:
    void mix(const void* data, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) hash = (hash ^ b[i]) * 1099511628211ull;
    }
};

// Offset of the first byte where two states differ, or -1.
long firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return static_cast<long>(std::min(a.size(), b.size()));
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

struct frameRecord {
    uint64_t picture;
    std::vector<uint8_t> state;
};

class saveStateTest : public coreFixture {
protected:
    void TearDown() override {
        stop();
        coreFixture::TearDown();
    }

    bool start(const inesBuilder& image, const std::string& name = "game.nes") {
        stop();
        return loadImage(image, name) && begin();
    }
    bool startRom(const std::string& path) {
        stop();
        gCartridge->loadRom(path);
        if (!gCartridge->loaded || !begin()) return false;
        // The shared ROM folder gets no state file (and stop() keeps the battery file out).
        session().stateFile = folder.file("rom.sta");
        return true;
    }
    void stop() {
        if (gCpu) destroyGameObjects();
        delete gGameSession;
        gGameSession = nullptr;
        gRenderer = nullptr;
        if (gCartridge) gCartridge->prgRamDirty = false;
    }
    gameSession& session() { return *gGameSession; }

    // One frame as the main loop runs it; false when the frame never completes.
    bool runFrame() {
        for (int pass = 0; pass < 1000000; ++pass) {
            cpuStep();
            const bool complete = gPpu->frameComplete != 0;
            if (complete) frameEnd();
            irqStep();
            if (complete) return true;
        }
        return false;
    }
    bool runFrames(int n) {
        for (int i = 0; i < n; ++i)
            if (!runFrame()) return false;
        return true;
    }
    std::vector<frameRecord> record(int n) {
        std::vector<frameRecord> frames;
        for (int i = 0; i < n && runFrame(); ++i) frames.push_back({pictures.hash, captureGameState()});
        return frames;
    }

    // Saves at a frame end, runs on, loads at a later frame end: the frames after the
    // load are the frames after the save.
    void roundTrip(int warmUp, int n) {
        ASSERT_TRUE(runFrames(warmUp));
        session().saveRequest = true;
        ASSERT_TRUE(runFrame());
        EXPECT_FALSE(session().saveRequest);
        ASSERT_TRUE(std::filesystem::exists(session().statePath()));
        const std::vector<frameRecord> first = record(n);
        ASSERT_EQ(first.size(), static_cast<size_t>(n));

        session().loadRequest = true;
        ASSERT_TRUE(runFrame());
        EXPECT_FALSE(session().loadRequest);
        const std::vector<frameRecord> second = record(n);
        ASSERT_EQ(second.size(), static_cast<size_t>(n));

        bool drawing = false;
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i + 1 << " after the save");
            EXPECT_EQ(first[i].picture, second[i].picture);
            EXPECT_EQ(firstDifference(first[i].state, second[i].state), -1);
            drawing = drawing || (first[i].picture != 0 && first[i].picture != hashingRenderer::emptyFrame);
        }
        EXPECT_TRUE(drawing) << "nothing was drawn, so the pictures show nothing";
    }

    // A CHR-ROM mapper-4 game run to frame 6, and its state from frame 2.
    std::vector<uint8_t> earlierMapper4State() {
        EXPECT_TRUE(start(busyImage(4, 4)));
        EXPECT_TRUE(runFrames(2));
        const std::vector<uint8_t> earlier = captureGameState();
        EXPECT_TRUE(runFrames(4));
        return earlier;
    }
    // Gives a CHR-ROM state the mirroring the running game does not have, so that
    // loading it changes the cartridge's mirroring flag too.
    static void otherMirroring(std::vector<uint8_t>& state) {
        const uint8_t vertical[4] = {0, 0, 1, 1}, horizontal[4] = {0, 1, 0, 1};
        const bool nowVertical = std::memcmp(gSysMemory->nametableMap, vertical, 4) == 0;
        std::memcpy(&state[memoryStart + 6176], nowVertical ? horizontal : vertical, 4);
    }

    hashingRenderer pictures;

private:
    bool begin() {
        gGameSession = new gameSession();
        gRenderer = &pictures;
        createGameObjects();
        resetGameObjects();
        prepareApuOutput(*gApu);
        return true;
    }
};

struct gameRow {
    uint8_t mapperNumber;
    uint8_t chrBanks;  // 0: CHR RAM
};

void PrintTo(const gameRow& row, std::ostream* out) {
    *out << "mapper " << int(row.mapperNumber) << ", CHR banks " << int(row.chrBanks);
}

class saveStateRoundTrip : public saveStateTest, public testing::WithParamInterface<gameRow> {};

TEST_P(saveStateRoundTrip, framesAfterALoadAreTheFramesAfterTheSave) {
    const gameRow row = GetParam();
    ASSERT_TRUE(start(busyImage(row.mapperNumber, row.chrBanks)));
    EXPECT_EQ(session().statePath(), folder.file("game.sta"));
    roundTrip(3, 6);
}

INSTANTIATE_TEST_SUITE_P(everyMapper, saveStateRoundTrip,
                         testing::Values(gameRow{0, 2}, gameRow{0, 0}, gameRow{1, 4}, gameRow{1, 0},
                                         gameRow{2, 2}, gameRow{2, 0}, gameRow{3, 4}, gameRow{3, 0},
                                         gameRow{4, 4}, gameRow{4, 0}, gameRow{7, 2}, gameRow{7, 0},
                                         gameRow{9, 4}, gameRow{9, 0}, gameRow{10, 4}, gameRow{10, 0},
                                         gameRow{16, 4}, gameRow{16, 0}),
                         [](const testing::TestParamInfo<gameRow>& row) {
                             return "mapper" + std::to_string(row.param.mapperNumber) +
                                    (row.param.chrBanks ? "ChrRom" : "ChrRam");
                         });

class saveStateRomRoundTrip : public saveStateTest, public testing::WithParamInterface<const char*> {};

TEST_P(saveStateRomRoundTrip, framesAfterALoadAreTheFramesAfterTheSave) {
    const std::string path = testRomPath(GetParam());
    REQUIRE_TEST_ROM(path);
    ASSERT_TRUE(startRom(path));
    roundTrip(40, 8);
}

INSTANTIATE_TEST_SUITE_P(sharedRoms, saveStateRomRoundTrip,
                         testing::Values("homebrew/thwaite/thwaite.nes",                 // 0, CHR ROM
                                         "sprite_hit_tests_2005.10.05/01.basics.nes",   // 0, CHR RAM
                                         "MMC1_A12/mmc1_a12.nes",                       // 1, CHR RAM
                                         "apu_test/apu_test.nes",                       // 1, CHR RAM
                                         "ppu_read_buffer/test_ppu_read_buffer.nes",    // 3, CHR ROM
                                         "homebrew/hello_mmc3/hello_mmc3.nes"),         // 4, CHR ROM
                         [](const testing::TestParamInfo<const char*>& rom) {
                             std::string name = std::filesystem::path(rom.param).stem().string();
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(saveStateTest, fileSizeFollowsTheMapperClassAndTheChrKind) {
    struct row {
        uint8_t mapperNumber;
        size_t mapperPart;
    };
    const row rows[] = {{0, 0},  {1, 33}, {2, 13},  {3, 18}, {4, 77},
                        {7, 13}, {9, 42}, {10, 42}, {16, 76}};
    for (const row& r : rows) {
        for (uint8_t chrBanks : {2, 0}) {
            SCOPED_TRACE(testing::Message() << "mapper " << int(r.mapperNumber) << ", CHR banks " << int(chrBanks));
            ASSERT_TRUE(start(inesBuilder::forMapper(r.mapperNumber, 4, chrBanks)));
            const size_t expected = fixedSize + r.mapperPart + (chrBanks ? 0 : chrRamSize);
            EXPECT_EQ(captureGameState().size(), expected);
            ASSERT_TRUE(session().saveState());
            EXPECT_EQ(std::filesystem::file_size(session().statePath()), expected);
            EXPECT_TRUE(session().loadState());
        }
    }
}

TEST_F(saveStateTest, loadAndSaveInOneFrameEndLoadFirstAndSpareTheBatteryFile) {
    const std::vector<uint8_t> battery(8192, 0x5A);
    writeFileBytes(folder.file("game.sav"), battery);
    ASSERT_TRUE(start(busyImage(1, 0, 2)));
    ASSERT_TRUE(runFrames(2));
    session().saveRequest = true;
    ASSERT_TRUE(runFrame());
    const std::vector<uint8_t> saved = readFileBytes(session().statePath());
    ASSERT_FALSE(saved.empty());

    ASSERT_TRUE(runFrames(3));
    ASSERT_TRUE(gCartridge->prgRamDirty);
    session().loadRequest = true;
    session().saveRequest = true;
    serveStateRequests();
    EXPECT_FALSE(session().loadRequest);
    EXPECT_FALSE(session().saveRequest);
    EXPECT_EQ(firstDifference(readFileBytes(session().statePath()), saved), -1);
    EXPECT_EQ(firstDifference(captureGameState(), saved), -1);
    EXPECT_EQ(readFileBytes(folder.file("game.sav")), battery);
    EXPECT_FALSE(std::filesystem::exists(session().statePath() + ".tmp"));
}

TEST_F(saveStateTest, requestsAreClearedWhenTheFileCannotBeOpened) {
    ASSERT_TRUE(start(busyImage(2, 0)));
    ASSERT_TRUE(runFrames(2));
    const std::vector<uint8_t> before = captureGameState();

    session().loadRequest = true;
    serveStateRequests();
    EXPECT_FALSE(session().loadRequest);
    EXPECT_EQ(firstDifference(captureGameState(), before), -1);

    session().stateFile = folder.file("missing/game.sta");
    session().saveRequest = true;
    serveStateRequests();
    EXPECT_FALSE(session().saveRequest);
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
    EXPECT_TRUE(runFrame());
}

// A named pipe in place of the state file is not opened for reading: the load would
// wait for a writer in the middle of the game.
TEST_F(saveStateTest, aNamedPipeIsNoStateFile) {
    ASSERT_TRUE(start(busyImage(2, 0)));
    ASSERT_TRUE(runFrames(2));
    const std::vector<uint8_t> before = captureGameState();
    namedPipe pipe(session().statePath());
    ASSERT_TRUE(pipe.made);
    EXPECT_FALSE(session().loadState());
    EXPECT_FALSE(pipe.readerWaited());
    EXPECT_EQ(firstDifference(captureGameState(), before), -1);
}

TEST_F(saveStateTest, failedSaveKeepsThePreviousFile) {
    ASSERT_TRUE(start(busyImage(0, 1)));
    ASSERT_TRUE(session().saveState());
    const std::vector<uint8_t> previous = readFileBytes(session().statePath());
    ASSERT_TRUE(runFrames(2));
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directory(session().statePath() + ".tmp");
    EXPECT_FALSE(session().saveState());
    EXPECT_EQ(readFileBytes(session().statePath()), previous);

    std::filesystem::remove(session().statePath() + ".tmp");
    EXPECT_TRUE(session().saveState());
    EXPECT_EQ(firstDifference(readFileBytes(session().statePath()), captureGameState()), -1);
    EXPECT_FALSE(std::filesystem::exists(session().statePath() + ".tmp"));
}

std::vector<std::string> logged;
void recordLog(const std::string& line) { logged.push_back(line); }

// A state that cannot be written is logged, naming the file and the system's reason,
// and kept for the main window to tell once the game has ended.
TEST_F(saveStateTest, aFailedSaveIsLoggedAndKeptForTheWindow) {
    takeSaveFailures();
    gLinks.writeLog = recordLog;
    ASSERT_TRUE(start(busyImage(1, 0)));
    ASSERT_TRUE(runFrames(2));
    struct row {
        const char* what;
        std::string path;
        rlim_t sizeLimit;  // 0: none
        const char* problem;
    };
    const row rows[] = {
        {"a folder that is not there", folder.file("missing/game.sta"), 0, "No such file or directory"},
        {"a full disk", folder.file("game.sta"), 16384, "File too large"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        logged.clear();
        session().stateFile = r.path;
        {
            std::unique_ptr<fileSizeLimit> limit;
            if (r.sizeLimit) limit = std::make_unique<fileSizeLimit>(r.sizeLimit);
            session().saveRequest = true;
            serveStateRequests();
        }
        EXPECT_FALSE(session().saveRequest);
        EXPECT_FALSE(std::filesystem::exists(r.path));
        EXPECT_EQ(logged, std::vector<std::string>{"Cannot write " + r.path + ": " + r.problem});
        const std::vector<saveFailure> kept = takeSaveFailures();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].what, saveFailure::stateFile);
        EXPECT_EQ(kept[0].path, r.path);
        EXPECT_EQ(kept[0].problem, r.problem);
    }
    logged.clear();
    EXPECT_TRUE(session().saveState());
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(takeSaveFailures().empty());
}

// A ROM name of 251 bytes: ".sta" makes the longest name a folder takes.
TEST_F(saveStateTest, aRomNameAsLongAsTheStateFileAllowsKeepsItsState) {
    const std::string name(251, 's');
    ASSERT_TRUE(start(busyImage(2, 0), name + ".nes"));
    ASSERT_TRUE(runFrames(2));
    EXPECT_TRUE(session().saveState());
    const std::vector<uint8_t> saved = readFileBytes(folder.file(name + ".sta"));
    EXPECT_EQ(firstDifference(saved, captureGameState()), -1);
    ASSERT_TRUE(runFrames(2));
    EXPECT_TRUE(session().loadState());
    EXPECT_EQ(firstDifference(captureGameState(), saved), -1);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        const std::string file = entry.path().filename().string();
        EXPECT_TRUE(file == name + ".nes" || file == name + ".sta") << file;
        ++files;
    }
    EXPECT_EQ(files, 2u);
}

TEST_F(saveStateTest, refusedFileLeavesTheGameAsItWas) {
    std::vector<uint8_t> earlier = earlierMapper4State();
    ASSERT_FALSE(HasFailure());
    const size_t cpuStart = mapperStart + 77, ppuStart = cpuStart + 24, apuStart = ppuStart + 1101;
    struct row {
        const char* what;
        long sizeChange;  // bytes added to the end (negative: removed)
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    const std::vector<row> rows = {
        {"empty file", -static_cast<long>(earlier.size()), 0, {}},
        {"one byte short", -1, 0, {}},
        {"one byte long", 1, 0, {}},
        {"the other CHR kind's size", static_cast<long>(chrRamSize), 0, {}},
        {"name-table map entry 4", 0, memoryStart + 6176 + 2, {4}},
        {"mapper bank select 8", 0, mapperStart + 8, {8}},
        {"mapper PRG window past the ROM", 0, mapperStart + 73, {0xFF, 0xFF, 0x01, 0x00}},
        {"CPU flag 2", 0, cpuStart + 6, {2}},
        {"PPU dot 341", 0, ppuStart + 5, {0x55, 0x01}},
        {"APU cycle count near 2^32", 0, apuStart + 24, {0xFF, 0xFF, 0xFF, 0xFF}},
        // The three counts agree at a frame end: within a frame of each other.
        {"PPU a million dots ahead", 0, ppuStart + 9, {0x00, 0x00, 0x10, 0x00}},
        {"CPU a million cycles ahead", 0, cpuStart + 12, {0x00, 0x00, 0x10, 0x00}},
        {"APU a million cycles ahead", 0, apuStart + 24, {0x00, 0x00, 0x10, 0x00}},
    };
    // The unchanged file loads, so each refusal is the row's own doing.
    ASSERT_TRUE(restoreGameState(earlier.data(), earlier.size()));
    ASSERT_TRUE(runFrames(4));

    const std::vector<uint8_t> before = captureGameState();
    const bool verticalBefore = gCartridge->verticalMirroring;
    otherMirroring(earlier);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<uint8_t> file = earlier;
        file.resize(static_cast<size_t>(static_cast<long>(file.size()) + r.sizeChange), 0);
        std::copy(r.bytes.begin(), r.bytes.end(), file.begin() + static_cast<long>(r.offset));
        writeFileBytes(session().statePath(), file);
        session().loadRequest = true;
        EXPECT_FALSE(session().loadState());
        EXPECT_FALSE(session().loadRequest);
        EXPECT_EQ(firstDifference(captureGameState(), before), -1);
        EXPECT_EQ(gCartridge->verticalMirroring, verticalBefore);
    }
    EXPECT_TRUE(runFrame());
}

TEST_F(saveStateTest, randomDamageNeverCrashesAndRefusalChangesNothing) {
    std::vector<uint8_t> earlier = earlierMapper4State();
    ASSERT_FALSE(HasFailure());
    const std::vector<uint8_t> current = captureGameState();
    otherMirroring(earlier);
    // Part boundaries, so the small parts get their share of the damage.
    const size_t ends[] = {memoryStart, mapperStart, mapperStart + 77, mapperStart + 101,
                           mapperStart + 1202, earlier.size()};
    std::mt19937 random(20261215);
    int refused = 0, taken = 0;
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::vector<uint8_t> data = earlier;
        if (round % 10 == 9) {
            for (uint8_t& b : data) b = static_cast<uint8_t>(random());
        } else {
            const int damaged = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < damaged; ++i) {
                const size_t part = random() % 6;
                const size_t begin = part ? ends[part - 1] : 0;
                data[begin + random() % (ends[part] - begin)] = static_cast<uint8_t>(random());
            }
        }
        if (restoreGameState(data.data(), data.size())) {
            ++taken;
            // A damaged program counter may run into code that never ends a frame;
            // what matters is that nothing reaches outside its buffer meanwhile.
            runFrame();
        } else {
            ++refused;
            ASSERT_EQ(firstDifference(captureGameState(), current), -1);
        }
        ASSERT_TRUE(restoreGameState(current.data(), current.size()));
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(taken, 0);
}

TEST_F(saveStateTest, loadWaitsWhileTheSoundHookHoldsItsLock) {
    ASSERT_TRUE(start(busyImage(0, 1)));
    const std::vector<uint8_t> state = captureGameState();
    ASSERT_TRUE(runFrames(1));
    std::unique_lock<std::mutex> hook(gApu->synthesisLock());
    std::future<bool> loading =
        std::async(std::launch::async, [&state] { return restoreGameState(state.data(), state.size()); });
    EXPECT_EQ(loading.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    hook.unlock();
    EXPECT_TRUE(loading.get());
    EXPECT_EQ(firstDifference(captureGameState(), state), -1);
}

// A game that reads its pads slowly, as a game reads them across its frames: it
// strobes every eighth frame and reads one button a frame in its NMI, keeping the bits
// in $11 and a history of $11 at $0300 + frame. So what it reads after a load depends
// on where the pads' reading stood and what they had latched.
inesBuilder padReadingGame() {
    inesBuilder image(1, 1);
    const uint8_t program[] = {
        0x78, 0xD8, 0xA2, 0xFF, 0x9A,  // reset ($C000): sei, cld, ldx #$ff, txs
        0xA9, 0x80, 0x8D, 0x00, 0x20,  // lda #$80, sta $2000: NMI on
        0x4C, 0x0A, 0xC0,              // $C00A: jmp $C00A
        0xE6, 0x10, 0xA5, 0x10,        // nmi ($C00D): inc $10, lda $10
        0x29, 0x07, 0xD0, 0x0A,        // and #7, bne read
        0xA9, 0x01, 0x8D, 0x16, 0x40,  // lda #1, sta $4016
        0xA9, 0x00, 0x8D, 0x16, 0x40,  // lda #0, sta $4016
        0xAD, 0x16, 0x40, 0x4A,        // read ($C01F): lda $4016, lsr a
        0x26, 0x11, 0xA6, 0x10,        // rol $11, ldx $10
        0xA5, 0x11, 0x9D, 0x00, 0x03,  // lda $11, sta $0300,x
        0x40,                          // rti ($C02C), also the IRQ handler
    };
    std::copy(std::begin(program), std::end(program), image.prg.begin());
    const uint8_t vectors[] = {0x0D, 0xC0, 0x00, 0xC0, 0x2C, 0xC0};
    std::copy(std::begin(vectors), std::end(vectors), image.prg.begin() + 0x3FFA);
    return image;
}

// The session's pads, as the program has them.
class padStateTest : public saveStateTest {
protected:
    void SetUp() override {
        saveStateTest::SetUp();
        gInput = &pads;
    }
    void TearDown() override {
        saveStateTest::TearDown();
        gInput = nullptr;
    }
    void hold(uint8_t buttons) {
        for (int i = 0; i < input::padButtons; ++i) pads.bindings[i].pressed = (buttons >> i) & 1;
    }
    bool holdFor(uint8_t buttons, int frames) {
        hold(buttons);
        return runFrames(frames);
    }

    static constexpr uint8_t buttonA = 1, buttonStart = 8, buttonRight = 0x80;
    input pads;
};

TEST_F(padStateTest, aStateLoadedWhereverThePadsStandContinuesAsAfterTheSave) {
    ASSERT_TRUE(start(padReadingGame()));
    // Saved in the middle of a reading, with A, Start and Right latched.
    ASSERT_TRUE(holdFor(buttonA | buttonStart | buttonRight, 17));
    ASSERT_TRUE(holdFor(0, 2));
    session().saveRequest = true;
    ASSERT_TRUE(runFrame());
    const std::vector<frameRecord> afterSave = record(16);
    ASSERT_EQ(afterSave.size(), 16u);

    struct row {
        const char* what;
        int frames;       // played on before the load
        uint8_t buttons;  // held meanwhile
    };
    const row rows[] = {
        {"right away", 0, 0},
        {"three frames on, A held", 3, buttonA},
        {"five frames on, Start held", 5, buttonStart},
        {"eight frames on, nothing held", 8, 0},
        {"eleven frames on, A and Start held", 11, buttonA | buttonStart},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(holdFor(r.buttons, r.frames));
        hold(0);
        session().loadRequest = true;
        ASSERT_TRUE(runFrame());
        const std::vector<frameRecord> afterLoad = record(16);
        ASSERT_EQ(afterLoad.size(), 16u);
        size_t frame = 0;
        while (frame < afterLoad.size() && afterLoad[frame].state == afterSave[frame].state) ++frame;
        EXPECT_EQ(frame, afterLoad.size()) << "frame " << frame + 1 << " after the load differs at byte "
                                           << firstDifference(afterLoad[frame].state, afterSave[frame].state);
    }
    // The game did read what the pads held: the history is not all zero.
    const std::vector<uint8_t>& last = afterSave.back().state;
    EXPECT_TRUE(std::any_of(last.begin() + memoryStart + 0x300, last.begin() + memoryStart + 0x400,
                            [](uint8_t b) { return b != 0; }));
}

// The pads' part follows the APU's; a file written before it existed loads and leaves
// the pads as they are; a pads' part out of range is refused.
TEST_F(padStateTest, thePadsPartEndsTheFileAndOlderFilesStillLoad) {
    ASSERT_TRUE(start(padReadingGame()));
    ASSERT_TRUE(holdFor(buttonStart, 13));
    const std::vector<uint8_t> saved = captureGameState();
    ASSERT_EQ(saved.size(), fixedSize + input::stateSize);
    const uint8_t* pad = saved.data() + fixedSize;
    EXPECT_EQ(pad[0], pads.readIndex1);
    EXPECT_EQ(pad[1], pads.readIndex2);
    EXPECT_EQ(pad[2], pads.shifting ? 1 : 0);
    for (int i = 0; i < 2 * input::padButtons; ++i) EXPECT_EQ(pad[3 + i], pads.bindings[i].latched) << i;
    EXPECT_EQ(pad[3 + 3], 1) << "Start latched";

    ASSERT_TRUE(holdFor(buttonA, 6));
    const std::vector<uint8_t> now = captureGameState();
    const std::vector<uint8_t> padsNow(now.end() - input::stateSize, now.end());
    const std::vector<uint8_t> older(saved.begin(), saved.end() - input::stateSize);
    writeFileBytes(session().statePath(), older);
    EXPECT_TRUE(session().loadState());
    std::vector<uint8_t> expected = older;
    expected.insert(expected.end(), padsNow.begin(), padsNow.end());
    EXPECT_EQ(firstDifference(captureGameState(), expected), -1);

    const std::vector<uint8_t> before = captureGameState();
    struct badRow {
        const char* what;
        size_t offset;  // in the pads' part
        uint8_t value;
    };
    const badRow rows[] = {
        {"pad 1 read position 9", 0, 9}, {"pad 2 read position 255", 1, 255},
        {"strobe 2", 2, 2},              {"pad 2 Right latched 2", 3 + 15, 2},
    };
    for (const badRow& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<uint8_t> file = saved;
        file[fixedSize + r.offset] = r.value;
        EXPECT_FALSE(restoreGameState(file.data(), file.size()));
        EXPECT_EQ(firstDifference(captureGameState(), before), -1);
    }
    EXPECT_TRUE(restoreGameState(saved.data(), saved.size()));
    EXPECT_EQ(firstDifference(captureGameState(), saved), -1);
}

// The runner's state options, through its command line.
class saveStateRunner : public ::testing::Test {
protected:
    int run(std::vector<std::string> args) {
        std::vector<const char*> argv = {"mirvo-romtest"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        out.str("");
        err.str("");
        return romTestMain(static_cast<int>(argv.size()), argv.data(), out, err);
    }
    // The report's dump lines: what the run left in RAM and PRG RAM.
    std::string dumps() const {
        const std::string report = out.str();
        return report.substr(report.find('\n') + 1);
    }
    tempFolder folder;
    std::ostringstream out, err;
};

TEST_F(saveStateRunner, stateOptionsRoundTripFromTheCommandLine) {
    const std::string rom = folder.file("busy.nes");
    writeFileBytes(rom, busyImage(4, 0).bytes());
    const std::string state = folder.file("copy.sta");
    const std::vector<std::string> memory = {"--dump", "0000:2048", "--dump", "6000:256"};
    auto withMemory = [&memory](std::vector<std::string> args) {
        args.insert(args.end(), memory.begin(), memory.end());
        return args;
    };

    run(withMemory({"--frames", "12", "--save-at", "7", "--state", state, rom}));
    EXPECT_EQ(err.str(), "");
    ASSERT_TRUE(std::filesystem::exists(state));
    EXPECT_FALSE(std::filesystem::exists(folder.file("busy.sta")));
    const std::string straight = dumps();

    // Frame end 1 brings back frame end 7, so frame end 6 of this run is frame end 12.
    run(withMemory({"--frames", "6", "--load-at", "1", "--state", state, rom}));
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(dumps(), straight);

    // The default file is the ROM's own; at one frame end the load comes before the save.
    run({"--frames", "3", "--save-at", "2", rom});
    const std::vector<uint8_t> own = readFileBytes(folder.file("busy.sta"));
    ASSERT_FALSE(own.empty());
    run({"--frames", "9", "--save-at", "9", "--load-at", "9", rom});
    EXPECT_EQ(readFileBytes(folder.file("busy.sta")), own);
}

TEST_F(saveStateRunner, stateProblemsAreReportedAndBadOptionsRefused) {
    const std::string rom = folder.file("busy.nes");
    writeFileBytes(rom, busyImage(0, 1).bytes());
    EXPECT_EQ(run({"--frames", "3", "--load-at", "2", "--state", folder.file("none.sta"), rom}), 2);
    EXPECT_NE(err.str().find("none.sta"), std::string::npos) << err.str();
    EXPECT_EQ(run({"--frames", "3", "--save-at", "2", "--state", folder.file("no/such.sta"), rom}), 2);
    EXPECT_NE(err.str().find("such.sta"), std::string::npos) << err.str();

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--save-at", "0", rom}, {"--load-at", "x", rom}, {"--save-at"}, {rom, "--state"}}) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(run(args), 3);
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
