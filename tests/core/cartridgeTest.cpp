/*
 * These tests load iNES images into the shared gCartridge and the gMapper it creates. They check
 * header fields, ROM and RAM buffers, nametable mirroring, refusal of malformed files with a
 * reason in loadProblem, battery RAM saving, and the paths derived from romPath. The fixture
 * routes gLinks.writeLog into logLines and points gLinks.gamePath at its own string, so each test
 * can read what the core logged and which path it last reported. Images built with inesBuilder are
 * loaded through loadImage or loadBytes, or written to the fixture's folder and passed to loadRom.
 * The default name puts the battery file at game.sav in that folder. Battery RAM is written when
 * the game is unloaded and read back on the next load. After a failed load, expectNothingLoaded
 * confirms that nothing remains loaded, buffer by buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/mapper.h"
#include "core/saveFailures.h"
#include "tests/support/fileSizeLimit.h"
#include "tests/support/inesBuilder.h"
#include "tests/support/namedPipe.h"

namespace {

// Log messages are collected here. The list is global and is cleared in SetUp and within tests
// that check per-row output.
std::vector<std::string> logLines;
void recordLog(const std::string& message) { logLines.push_back(message); }

class cartridgeTest : public coreFixture {
protected:
    void SetUp() override {
        coreFixture::SetUp();
        logLines.clear();
        gLinks.writeLog = recordLog;
        // The core writes the path of each attempted load into this string, including failed
        // loads, as the refusal tests check.
        gLinks.gamePath = &gamePath;
    }

    // Checks that a failed or undone load leaves no loaded flag, no mapper and every buffer empty.
    // Header fields are left unchecked because unload keeps them.
    void expectNothingLoaded() {
        EXPECT_FALSE(gCartridge->loaded);
        EXPECT_EQ(gMapper, nullptr);
        EXPECT_TRUE(gCartridge->prgRom.empty());
        EXPECT_TRUE(gCartridge->chrRom.empty());
        EXPECT_TRUE(gCartridge->chrRam.empty());
        EXPECT_TRUE(gCartridge->chrRamTileSource.empty());
        EXPECT_TRUE(gCartridge->prgRam.empty());
        EXPECT_TRUE(gCartridge->spareRam.empty());
    }

    std::string gamePath;
};

TEST_F(cartridgeTest, headerBytesGiveMapperNumberAndFlags) {
    struct row {
        uint8_t byte6, byte7;
        uint8_t mapperNumber;
        bool vertical, battery, trainer, fourScreen;
    };
    // The mapper number takes byte 6's high half as its low bits and byte 7's high half as its
    // high bits. For example, 0x90 and 0x90 give 9 | 0x90 = 153, and 0xF0 and 0x90 give 15 | 0x90
    // = 159. In byte 6, bit 0 sets vertical mirroring, bit 1 battery, bit 2 trainer and bit 3
    // four-screen.
    const row rows[] = {
        {0x00, 0x00, 0, false, false, false, false},
        {0x01, 0x00, 0, true, false, false, false},
        {0x02, 0x00, 0, false, true, false, false},
        {0x08, 0x00, 0, false, false, false, true},
        {0x21, 0x08, 2, true, false, false, false},  // byte 7's low half is not used
        {0x44, 0x00, 4, false, false, true, false},
        {0x00, 0x10, 16, false, false, false, false},
        {0x90, 0x90, 153, false, false, false, false},
        {0xF0, 0x90, 159, false, false, false, false},
        {0x70, 0xF0, 247, false, false, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "byte6 " << int(r.byte6) << " byte7 " << int(r.byte7));
        loadImage(inesBuilder(2, 1, r.byte6, r.byte7));
        EXPECT_EQ(gCartridge->mapperNumber, r.mapperNumber);
        EXPECT_EQ(gCartridge->prgBanks, 2);
        EXPECT_EQ(gCartridge->chrBanks, 1);
        EXPECT_EQ(gCartridge->verticalMirroring, r.vertical);
        EXPECT_EQ(gCartridge->battery, r.battery);
        EXPECT_EQ(gCartridge->trainer, r.trainer);
        EXPECT_EQ(gCartridge->fourScreen, r.fourScreen);
    }
}

TEST_F(cartridgeTest, romDataFollowsHeaderAndTrainer) {
    // Flags 0x04 add a trainer before the PRG data. prgRom must still equal the builder's PRG, so
    // the loader has to skip the trainer.
    for (uint8_t flags6 : {0x00, 0x04}) {
        SCOPED_TRACE(testing::Message() << "flags6 " << int(flags6));
        inesBuilder image(2, 2, flags6);
        // The last PRG byte is marked so that reading $FFFF shows the 32 KiB of PRG mapped up to
        // the top of CPU space, at offset 0x7FFF.
        image.prg[0x7FFF] = 0xAB;
        ASSERT_TRUE(loadImage(image));
        EXPECT_EQ(gCartridge->prgRom, image.prg);
        EXPECT_EQ(gCartridge->chrRom, image.chr);
        EXPECT_TRUE(gCartridge->chrRam.empty());
        EXPECT_TRUE(gCartridge->chrRamTileSource.empty());
        // A fresh load gives 8192 zeroed bytes of PRG RAM and 4096 of spare RAM, and starts not
        // dirty.
        EXPECT_EQ(gCartridge->prgRam, std::vector<uint8_t>(8192, 0));
        EXPECT_EQ(gCartridge->spareRam, std::vector<uint8_t>(4096, 0));
        EXPECT_FALSE(gCartridge->prgRamDirty);
        ASSERT_NE(gMapper, nullptr);
        EXPECT_EQ(gMapper->cpuRead(0xFFFF, false), 0xAB);
    }
}

TEST_F(cartridgeTest, chrRamCartridgeGetsRamAndEmptyTileSources) {
    // Zero CHR banks mean CHR RAM: 16384 bytes, plus one tile source per 16-byte tile (16384 / 16
    // = 1024), each set to -1.
    ASSERT_TRUE(loadImage(inesBuilder(1, 0)));
    EXPECT_TRUE(gCartridge->chrRom.empty());
    EXPECT_EQ(gCartridge->chrRam, std::vector<uint8_t>(16384, 0));
    EXPECT_EQ(gCartridge->chrRamTileSource, std::vector<int32_t>(1024, -1));
}

TEST_F(cartridgeTest, supportedMappersLoadAndSetMirroring) {
    struct row {
        uint8_t mapperNumber, lowFlags;
        uint8_t map[4];
    };
    // nametableMap is first filled with 9, so every entry must be rewritten by the load. Flag bit
    // 0 gives {0,0,1,1}, otherwise {0,1,0,1}. The four-screen bit 0x08 with mapper 0 still gives
    // {0,1,0,1}, and mapper 7 sets all four entries to 0 even with bit 0 set.
    const row rows[] = {
        {0, 0x01, {0, 0, 1, 1}}, {0, 0x00, {0, 1, 0, 1}}, {0, 0x08, {0, 1, 0, 1}},
        {2, 0x01, {0, 0, 1, 1}}, {3, 0x00, {0, 1, 0, 1}}, {7, 0x01, {0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mapper " << int(r.mapperNumber) << " flags " << int(r.lowFlags));
        std::memset(gSysMemory->nametableMap, 9, 4);
        ASSERT_TRUE(loadImage(inesBuilder::forMapper(r.mapperNumber, 2, 1, r.lowFlags)));
        EXPECT_NE(gMapper, nullptr);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(gSysMemory->nametableMap[i], r.map[i]) << "index " << i;
    }
    EXPECT_TRUE(logLines.empty());
}

TEST_F(cartridgeTest, unsupportedMapperIsLoggedAndFreesEverything) {
    // A good image is loaded first, so each refusal also shows the previous game being freed. The
    // log must then hold exactly one line naming the number.
    for (uint8_t number : {5, 255}) {
        SCOPED_TRACE(testing::Message() << "mapper " << int(number));
        logLines.clear();
        ASSERT_TRUE(loadImage(inesBuilder(1, 1)));
        EXPECT_FALSE(loadImage(inesBuilder::forMapper(number, 1, 0)));
        expectNothingLoaded();
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_EQ(logLines[0], "Unsupported mapper:" + std::to_string(number));
    }
    // The refusal is checked again with no log function set.
    gLinks.writeLog = nullptr;
    EXPECT_FALSE(loadImage(inesBuilder::forMapper(5, 1, 0)));
}

// NES 2.0 (byte 7 bits 2-3 = 2) puts mapper bits 8-11 in byte 8: such a number is no
// board the core has, and its low bits must not pick one.
TEST_F(cartridgeTest, nes2MapperNumbersAbove255AreUnsupported) {
    struct row {
        uint8_t byte7, byte8;
        bool loads;
        const char* logged;
    };
    // 257 is 1 from byte 6 (0x10 >> 4) plus byte 8's low half shifted into bits 8 to 11. 3905 is 1
    // + 0x40 + (0x0F << 8) = 1 + 64 + 3840. Byte 8's high half never adds to the number. When byte
    // 7's bits 2-3 are not 2, as with 0x00 and 0x04, byte 8 is ignored.
    const row rows[] = {
        {0x08, 0x01, false, "Unsupported mapper:257"},  // 1 | 1 << 8
        {0x48, 0x0F, false, "Unsupported mapper:3905"},
        {0x08, 0xF0, true, ""},                          // submapper only: mapper 1
        {0x00, 0x01, true, ""},                          // not NES 2.0: byte 8 unused
        {0x04, 0x01, true, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "byte 7 " << int(r.byte7) << ", byte 8 " << int(r.byte8));
        logLines.clear();
        inesBuilder image(2, 1, 0x10, r.byte7);
        image.header[8] = r.byte8;
        EXPECT_EQ(loadImage(image), r.loads);
        if (r.loads) {
            // Byte 6 is 0x10, so the low half of the mapper number is always 1. The high half
            // comes from byte 7.
            EXPECT_EQ(gCartridge->mapperNumber, (r.byte7 & 0xF0) | 1);
            EXPECT_TRUE(logLines.empty());
        } else {
            expectNothingLoaded();
            EXPECT_EQ(logLines, std::vector<std::string>{r.logged});
        }
    }
}

TEST_F(cartridgeTest, malformedFilesAreRefusedWhole) {
    std::vector<uint8_t> good = inesBuilder(2, 1).bytes();
    std::vector<uint8_t> trainer = inesBuilder(1, 1, 0x04).bytes();
    std::vector<uint8_t> noPrg = inesBuilder(0, 1).bytes();
    std::vector<uint8_t> badMagic = good;
    badMagic[3] = 0x1B;
    struct row {
        const char* name;
        std::vector<uint8_t> data;
    };
    // The good image is a 16-byte header, 32768 bytes of PRG and 8192 of CHR. Cutting it at 16 +
    // 20000 bytes ends inside PRG, and dropping the last byte cuts CHR short. The trainer image
    // cut at 300 bytes ends inside its trainer. Removing 8193 bytes from the end leaves the
    // trainer whole but PRG one byte short. A header promising 255 PRG banks with only 2 present
    // must be refused like any other short file.
    const row rows[] = {
        {"empty file", {}},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"bad magic", badMagic},
        {"no PRG banks", noPrg},
        {"PRG cut short", std::vector<uint8_t>(good.begin(), good.begin() + 16 + 20000)},
        {"CHR cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"trainer cut short", std::vector<uint8_t>(trainer.begin(), trainer.begin() + 300)},
        {"data cut after trainer", std::vector<uint8_t>(trainer.begin(), trainer.end() - 8192 - 1)},
        {"255 PRG banks promised, 2 given", [&] { auto d = good; d[4] = 255; return d; }()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Loading a good game before each file lets the test see the refusal unload it.
        ASSERT_TRUE(loadImage(inesBuilder(1, 1)));
        std::string path = folder.file(std::string(r.name) + ".nes");
        writeFileBytes(path, r.data);
        gCartridge->loadRom(path);
        expectNothingLoaded();
        // Even when a file is refused, romPath and the reported game path both keep that file's
        // path.
        EXPECT_EQ(gCartridge->romPath, path);
        EXPECT_EQ(gamePath, path);
    }
    // Refused files write nothing to the log. Only an unsupported mapper logs a line in these
    // tests.
    EXPECT_TRUE(logLines.empty());
}

TEST_F(cartridgeTest, missingFileLeavesNoGameButRemembersPath) {
    ASSERT_TRUE(loadImage(inesBuilder(1, 1)));
    std::string path = folder.file("missing.nes");
    gCartridge->loadRom(path);
    expectNothingLoaded();
    EXPECT_EQ(gCartridge->romPath, path);
    EXPECT_EQ(gamePath, path);
}

// A named pipe where the ROM or its battery file should be is never opened for
// reading: the load would wait for a writer.
TEST_F(cartridgeTest, namedPipesAreNeitherRomsNorBatteryFiles) {
    {
        namedPipe pipe(folder.file("pipe.nes"));
        ASSERT_TRUE(pipe.made);
        gCartridge->loadRom(folder.file("pipe.nes"));
        // readerWaited staying false shows the loader never opened the pipe for reading.
        EXPECT_FALSE(pipe.readerWaited());
        expectNothingLoaded();
    }
    // This pipe sits at the default image's battery path, game.sav.
    namedPipe pipe(folder.file("game.sav"));
    ASSERT_TRUE(pipe.made);
    ASSERT_TRUE(loadImage(inesBuilder(1, 1, 0x02)));
    EXPECT_FALSE(pipe.readerWaited());
    // PRG RAM stays zero because the pipe was not read as a save.
    EXPECT_EQ(gMapper->cpuRead(0x6000, false), 0);
}

TEST_F(cartridgeTest, unloadFreesBuffersAndKeepsHeaderFields) {
    ASSERT_TRUE(loadImage(inesBuilder::forMapper(3, 2, 4, 0x01)));
    gCartridge->unload();
    expectNothingLoaded();
    // After unload, the mapper number, bank counts and mirroring flag from the header remain. A
    // second unload on an unloaded cartridge is allowed.
    EXPECT_EQ(gCartridge->mapperNumber, 3);
    EXPECT_EQ(gCartridge->prgBanks, 2);
    EXPECT_EQ(gCartridge->chrBanks, 4);
    EXPECT_TRUE(gCartridge->verticalMirroring);
    gCartridge->unload();
    EXPECT_FALSE(gCartridge->loaded);
}

TEST_F(cartridgeTest, batteryRamRoundTrip) {
    ASSERT_TRUE(loadImage(inesBuilder(1, 1, 0x02)));
    std::string sav = folder.file("game.sav");
    // The battery path is the ROM's folder and name with ".sav".
    EXPECT_EQ(gCartridge->batteryPath(), sav);
    gMapper->cpuWrite(0x6000, 0x11);
    gMapper->cpuWrite(0x7FFF, 0x22);
    EXPECT_TRUE(gCartridge->prgRamDirty);
    // unload writes dirty PRG RAM to the battery file. The write goes through the ".tmp" name
    // beside it, as the failed-write test below shows, and that temporary file must not remain
    // afterwards.
    gCartridge->unload();

    std::vector<uint8_t> saved = readFileBytes(sav);
    ASSERT_EQ(saved.size(), 8192u);
    EXPECT_EQ(saved[0], 0x11);
    EXPECT_EQ(saved[0x1FFF], 0x22);
    EXPECT_FALSE(std::filesystem::exists(sav + ".tmp"));

    ASSERT_TRUE(loadImage(inesBuilder(1, 1, 0x02)));
    // Reloading reads all 8192 bytes back and starts with PRG RAM marked clean.
    EXPECT_FALSE(gCartridge->prgRamDirty);
    EXPECT_EQ(gMapper->cpuRead(0x6000, false), 0x11);
    EXPECT_EQ(gMapper->cpuRead(0x7FFF, false), 0x22);
}

TEST_F(cartridgeTest, batteryFileWrittenOnlyAfterPrgRamWrites) {
    std::string sav = folder.file("game.sav");
    ASSERT_TRUE(loadImage(inesBuilder(1, 1, 0x02)));
    // With the battery bit set but no PRG RAM write, neither saveBatteryRam nor unload creates a
    // file.
    gCartridge->saveBatteryRam();
    gCartridge->unload();
    EXPECT_FALSE(std::filesystem::exists(sav));

    // Without the battery bit PRG RAM writes never mark it dirty.
    ASSERT_TRUE(loadImage(inesBuilder(1, 1)));
    gMapper->cpuWrite(0x6000, 1);
    gCartridge->unload();
    EXPECT_FALSE(std::filesystem::exists(sav));
}

TEST_F(cartridgeTest, nonBatteryRomReadsBatteryFileOfItsLength) {
    // A save of only 3 bytes fills the first three bytes of PRG RAM and leaves the rest zero, even
    // though this image has no battery bit.
    writeFileBytes(folder.file("game.sav"), {7, 8, 9});
    ASSERT_TRUE(loadImage(inesBuilder(1, 1)));
    EXPECT_EQ(gCartridge->prgRam[0], 7);
    EXPECT_EQ(gCartridge->prgRam[2], 9);
    EXPECT_EQ(gCartridge->prgRam[3], 0);
}

TEST_F(cartridgeTest, failedLoadStillSavesPreviousGame) {
    ASSERT_TRUE(loadImage(inesBuilder(1, 1, 0x02), "first.nes"));
    gMapper->cpuWrite(0x6005, 0x5A);
    // The three-byte image fails to load, but the previous game's dirty PRG RAM has already been
    // saved to first.sav by then.
    EXPECT_FALSE(loadBytes({1, 2, 3}, "broken.nes"));
    std::vector<uint8_t> saved = readFileBytes(folder.file("first.sav"));
    ASSERT_EQ(saved.size(), 8192u);
    EXPECT_EQ(saved[5], 0x5A);
}

TEST_F(cartridgeTest, failedBatteryWriteKeepsExistingSave) {
    std::string sav = folder.file("game.sav");
    writeFileBytes(sav, std::vector<uint8_t>(8192, 0x33));
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directory(sav + ".tmp");
    ASSERT_TRUE(loadImage(inesBuilder(1, 1, 0x02)));
    gMapper->cpuWrite(0x6000, 0x44);
    gCartridge->unload();
    // The temporary write failed, so the existing save was never replaced and still holds 0x33
    // throughout.
    EXPECT_EQ(readFileBytes(sav), std::vector<uint8_t>(8192, 0x33));
}

// Why a load left no game, as "Start game" and the launchers tell it.
TEST_F(cartridgeTest, aLoadThatFailsNamesItsReason) {
    std::vector<uint8_t> good = inesBuilder(2, 1).bytes();
    std::vector<uint8_t> badMagic = good;
    badMagic[3] = 0x1B;
    // Byte 7 0x08 marks NES 2.0, and byte 8's low half 1 adds 256 to mapper 0, giving mapper 256.
    inesBuilder mapper256(2, 1, 0x00, 0x08);
    mapper256.header[8] = 0x01;
    std::filesystem::create_directory(folder.file("folder.nes"));
    struct row {
        const char* name;
        std::vector<uint8_t> data;  // written to the file, unless the file is made apart
        bool written;
        std::string problem;
    };
    // The missing, folder and pipe rows are not written as files; the first two report the
    // system's error text. The good row must load and leave loadProblem empty.
    const row rows[] = {
        {"missing.nes", {}, false, "cannot be read: No such file or directory"},
        {"folder.nes", {}, false, "cannot be read: Is a directory"},
        {"pipe.nes", {}, false, "cannot be read: not a regular file"},
        {"empty.nes", {}, true, "not an iNES file"},
        {"text.txt", {'h', 'e', 'l', 'l', 'o', '\n'}, true, "not an iNES file"},
        {"magic.nes", badMagic, true, "not an iNES file"},
        {"noPrg.nes", inesBuilder(0, 1).bytes(), true, "no PRG ROM"},
        {"cut.nes", std::vector<uint8_t>(good.begin(), good.end() - 1), true, "shorter than its header says"},
        {"mapper5.nes", inesBuilder::forMapper(5, 1, 0).bytes(), true, "unsupported mapper 5"},
        {"mapper256.nes", mapper256.bytes(), true, "unsupported mapper 256"},
        {"good.nes", good, true, ""},
    };
    namedPipe pipe(folder.file("pipe.nes"));
    ASSERT_TRUE(pipe.made);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row first loads a good game and checks that loadProblem is empty, so the text seen
        // afterwards comes only from that row's load.
        ASSERT_TRUE(loadImage(inesBuilder(1, 1), "before.nes"));
        EXPECT_EQ(gCartridge->loadProblem, "");
        const std::string path = folder.file(r.name);
        if (r.written) writeFileBytes(path, r.data);
        gCartridge->loadRom(path);
        EXPECT_EQ(gCartridge->loaded, r.problem.empty());
        EXPECT_EQ(gCartridge->loadProblem, r.problem);
    }
}

// A battery file that cannot be written is logged, naming the file and the system's
// reason, at every failed write, and kept once for the main window to tell.
TEST_F(cartridgeTest, aFailedBatteryWriteIsLoggedAndKeptForTheWindow) {
    // Any failures kept by earlier tests are taken first, so the single kept failure checked below
    // comes from this test.
    takeSaveFailures();
    const std::string sav = folder.file("game.sav");
    struct row {
        const char* what;
        std::function<std::unique_ptr<fileSizeLimit>()> obstacle;
        const char* problem;
    };
    // Each obstacle is set up inside the block below. One makes a folder at the save path and
    // returns null. The other returns a fileSizeLimit of 4096 bytes, smaller than the 8192-byte
    // save, which is held until the block ends.
    const row rows[] = {
        {"a folder in the file's place",
         [&] {
             std::filesystem::create_directory(sav);
             return nullptr;
         },
         "Is a directory"},
        {"a full disk", [] { return std::make_unique<fileSizeLimit>(4096); }, "File too large"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        logLines.clear();
        ASSERT_TRUE(loadImage(inesBuilder(1, 1, 0x02)));
        gMapper->cpuWrite(0x6000, 0x44);
        {
            const std::unique_ptr<fileSizeLimit> obstacle = r.obstacle();
            gCartridge->saveBatteryRam();
            gCartridge->unload();
        }
        const std::string line = "Cannot write " + sav + ": " + r.problem;
        // Both saveBatteryRam and the unload after it fail and log the same line, so a failed save
        // leaves PRG RAM dirty. Even so, only one failure is kept for the window.
        EXPECT_EQ(logLines, (std::vector<std::string>{line, line}));
        const std::vector<saveFailure> kept = takeSaveFailures();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].what, saveFailure::batteryFile);
        EXPECT_EQ(kept[0].path, sav);
        EXPECT_EQ(kept[0].problem, r.problem);
        // Removing the folder or partial file lets the next row, and the final working write,
        // start with nothing at the save path.
        std::filesystem::remove_all(sav);
    }
    // A write that works reports nothing.
    logLines.clear();
    ASSERT_TRUE(loadImage(inesBuilder(1, 1, 0x02)));
    gMapper->cpuWrite(0x6000, 0x44);
    gCartridge->unload();
    EXPECT_EQ(readFileBytes(sav).size(), 8192u);
    EXPECT_TRUE(logLines.empty());
    EXPECT_TRUE(takeSaveFailures().empty());
}

// A name of 251 bytes: its battery file's name, 255 bytes, is as long as a name may
// be, and the temporary file beside it must be shorter still.
TEST_F(cartridgeTest, aRomNameAsLongAsTheBatteryFileAllowsKeepsItsSave) {
    // Appending ".tmp" to the 255-byte save name would give 259 bytes, over the limit. The save
    // must still succeed and leave only the ROM and its save in the folder.
    const std::string name(251, 'g');
    ASSERT_TRUE(loadImage(inesBuilder(1, 1, 0x02), name + ".nes"));
    gMapper->cpuWrite(0x6000, 0x5A);
    gCartridge->unload();
    EXPECT_TRUE(logLines.empty());
    const std::vector<uint8_t> saved = readFileBytes(folder.file(name + ".sav"));
    ASSERT_EQ(saved.size(), 8192u);
    EXPECT_EQ(saved[0], 0x5A);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{name + ".nes", name + ".sav"})) << "no temporary file left";
}

TEST_F(cartridgeTest, pathHelpersUseLastPathElement) {
    // programFolder is used only by getEditFolder, which joins it with "edit" and the ROM name.
    gLinks.programFolder = "/prog";
    struct row {
        const char* romPath;
        const char* folder;
        const char* name;
        const char* pack;
        const char* battery;
    };
    // The name is the last path element with only its final extension removed, so "game.v1.nes"
    // gives "game.v1", and "c", having no extension, stays "c". A bare name's folder is ".", and a
    // file at the root has "/". The pack folder drops the "./" that the battery path keeps.
    const row rows[] = {
        {"/roms/Game (E).nes", "/roms", "Game (E)", "/roms/Game (E)", "/roms/Game (E).sav"},
        {"my.roms/game", "my.roms", "game", "my.roms/game", "my.roms/game.sav"},
        {"my.roms/game.v1.nes", "my.roms", "game.v1", "my.roms/game.v1", "my.roms/game.v1.sav"},
        {"game.nes", ".", "game", "game", "./game.sav"},
        {"/game.nes", "/", "game", "/game", "/game.sav"},
        {"a/b/c", "a/b", "c", "a/b/c", "a/b/c.sav"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.romPath);
        gCartridge->romPath = r.romPath;
        EXPECT_EQ(gCartridge->getRomFolder(), r.folder);
        EXPECT_EQ(gCartridge->getRomName(), r.name);
        EXPECT_EQ(gCartridge->getPackFolder(), r.pack);
        EXPECT_EQ(gCartridge->getEditFolder(), std::string("/prog/edit/") + r.name + "/");
        EXPECT_EQ(gCartridge->batteryPath(), r.battery);
        std::string state = r.battery;
        // The state path is the battery path with its last four characters, ".sav", replaced by
        // ".sta".
        EXPECT_EQ(gCartridge->statePath(), state.replace(state.size() - 4, 4, ".sta"));
    }
}

}  // namespace
