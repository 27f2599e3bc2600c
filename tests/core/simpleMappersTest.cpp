/*
 * Checks the simple cartridge mappers numbered 0, 2, 3 and 7 against images built by inesBuilder,
 * whose bytes let prgBlock and chrBlock turn a read into the number of the 1 KB block behind it.
 * Each test loads a fresh image through the fixture's load, writes bank values with cpuWrite, and
 * compares windows, name-table maps, PRG RAM, CHR RAM tile sources and fetchPattern results with
 * worked tables. The last tests round-trip saveState and loadState, and check that broken or
 * mismatched states are refused with the tested windows and last offset left as they were.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/mapper.h"
#include "tests/support/inesBuilder.h"

namespace {

class simpleMappersTest : public coreFixture {
protected:
    // Loads an image with the given mapper number, counts of 16 KB PRG banks and 8 KB CHR banks,
    // and low header flag bits; a CHR count of zero gives CHR RAM, as the tests that fill chrRam
    // show.
    void load(uint8_t number, uint8_t prgBanks, uint8_t chrBanks, uint8_t lowFlags = 0) {
        ASSERT_TRUE(loadImage(inesBuilder::forMapper(number, prgBanks, chrBanks, lowFlags)));
        ASSERT_NE(gMapper, nullptr);
    }
    // The 1 KB block of PRG ROM (or CHR ROM) that an address reads from.
    int prgBlock(uint16_t address) {
        // Clearing the low ten bits finds the block start, and the bytes there and one past it,
        // low byte first, give the block number; e.g. 0xBC00 on a 32 KB image gives 15. The reads
        // pass false, and reads made with false leave lastPrgOffset alone.
        uint16_t base = address & 0xFC00;
        return gMapper->cpuRead(base, false) | gMapper->cpuRead(static_cast<uint16_t>(base | 1), false) << 8;
    }
    int chrBlock(uint16_t address) {
        // The mask 0x1C00 also drops bits above $1FFF, so chrBlock(0x1C00) is the last of the
        // eight 1 KB blocks in the current 8 KB of pattern space.
        uint16_t base = address & 0x1C00;
        return gMapper->ppuRead(base) | gMapper->ppuRead(static_cast<uint16_t>(base | 1)) << 8;
    }
    // Compares each of the four name-table map entries with the expected screen number, naming the
    // failing index.
    void expectMap(uint8_t m0, uint8_t m1, uint8_t m2, uint8_t m3) {
        const uint8_t expected[4] = {m0, m1, m2, m3};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(gSysMemory->nametableMap[i], expected[i]) << "index " << i;
    }
};

// One bank value and the block numbers expected after writing it: at $8000, at $C000 and at CHR
// $0000.
struct bankRow {
    uint8_t value;
    int block8000, blockC000, chrBlock0;
};

TEST_F(simpleMappersTest, mapper0MirrorsSixteenKilobytes) {
    load(0, 1, 1);
    // With one 16 KB bank, $C000-$FFFF repeats $8000-$BFFF, so block 0 reappears at $C000 and the
    // last block, 15, at $FC00.
    for (uint16_t a : {0x8000, 0x8123, 0xBFFF})
        EXPECT_EQ(gMapper->cpuRead(a, false), gMapper->cpuRead(static_cast<uint16_t>(a + 0x4000), false));
    EXPECT_EQ(prgBlock(0xC000), 0);
    EXPECT_EQ(prgBlock(0xFC00), 15);

    // Two banks fill 32 KB without mirroring, blocks 0-15 then 16-31, and a cpuWrite to $8000
    // moves nothing.
    load(0, 2, 1);
    EXPECT_EQ(prgBlock(0xBC00), 15);
    EXPECT_EQ(prgBlock(0xC000), 16);
    EXPECT_EQ(prgBlock(0xFC00), 31);
    EXPECT_EQ(chrBlock(0x1C00), 7);
    gMapper->cpuWrite(0x8000, 5);
    EXPECT_EQ(prgBlock(0x8000), 0);
}

TEST_F(simpleMappersTest, mapper2SwitchesLowBankAndFixesLast) {
    // Eight 16 KB banks: $C000 is fixed to the last one, 7 × 16 = block 112, while $8000 starts at
    // bank 0.
    load(2, 8, 1);
    EXPECT_EQ(prgBlock(0x8000), 0);
    EXPECT_EQ(prgBlock(0xC000), 112);
    // Only the low three bits select: 8 gives bank 0, 0x0B gives bank 3 at block 48, and 0xFF
    // gives bank 7, the same bank as the fixed window.
    const bankRow rows[] = {
        {3, 48, 112, 0}, {7, 112, 112, 0}, {8, 0, 112, 0}, {0x0B, 48, 112, 0}, {0xFF, 112, 112, 0},
    };
    for (const bankRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "value " << int(r.value));
        // Writes land at $C000 plus the value, so the register is reached from the upper half of
        // the range as well.
        gMapper->cpuWrite(0xC000 | r.value, r.value);
        EXPECT_EQ(prgBlock(0x8000), r.block8000);
        // $BC00 is the last 1 KB of the switched 16 KB window, 15 blocks past its start.
        EXPECT_EQ(prgBlock(0xBC00), r.block8000 + 15);
        EXPECT_EQ(prgBlock(0xC000), r.blockC000);
        EXPECT_EQ(chrBlock(0), r.chrBlock0);
    }
}

TEST_F(simpleMappersTest, mapper3SwitchesChrThroughMask) {
    struct row {
        uint8_t chrBanks, value;
        int chrBlock0;
    };
    // Each row holds the CHR bank count, the value written and the first block expected; e.g. 4
    // banks give mask 3, so 0x06 selects bank 2 at block 16 and 0xFF selects bank 3 at block 24.
    const row rows[] = {
        {4, 2, 16}, {4, 0x06, 16}, {4, 0xFF, 24}, {2, 3, 8}, {16, 0x1F, 120},
        {1, 1, 0},    // one bank: the mask leaves bit 0
        {3, 3, 0},    // three banks: mask 3, bank 3 is reduced to 0
        {3, 2, 16},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "banks " << int(r.chrBanks) << " value " << int(r.value));
        // A fresh image for each row, because the mask follows the CHR bank count.
        load(3, 2, r.chrBanks);
        gMapper->cpuWrite(0x8000, r.value);
        EXPECT_EQ(chrBlock(0), r.chrBlock0);
        EXPECT_EQ(chrBlock(0x1C00), r.chrBlock0 + 7);
        // The two PRG banks stay fixed at blocks 0 and 16 whatever value is written.
        EXPECT_EQ(prgBlock(0x8000), 0);
        EXPECT_EQ(prgBlock(0xC000), 16);
        uint8_t pattern = 0;
        int32_t tileId = 0, chrAddress = 77;
        // Row 9 of the tile at 0x0120 is byte 0x131 of the window, so the tile id counts 16-byte
        // tiles from the start of CHR ROM; with CHR ROM, chrAddress keeps the value the caller put
        // in.
        gMapper->fetchPattern(0x0120, 9, true, pattern, tileId, chrAddress);
        EXPECT_EQ(tileId, (r.chrBlock0 * 1024 + 0x131) / 16);
        EXPECT_EQ(chrAddress, 77);
    }
}

// A game with 12 CHR banks selects bank 9 for its title: the mask is the next power
// of two at or above the bank count, less one, and banks past the ROM wrap inside it.
TEST_F(simpleMappersTest, mapper3ReachesEveryBankOfAnyCount) {
    // Each value below the bank count, with bit 6 set, must select exactly that bank for every
    // count from 1 to 16; bit 6 lies above every mask these counts give.
    for (uint8_t banks = 1; banks <= 16; ++banks) {
        load(3, 2, banks);
        for (int value = 0; value < banks; ++value) {
            gMapper->cpuWrite(0x8000, static_cast<uint8_t>(value | 0x40));
            ASSERT_EQ(chrBlock(0x0000), value * 8) << banks << " banks, value " << value;
        }
    }
    struct row {
        uint8_t chrBanks, value;
        int bank;
    };
    // Worked rows: 12 banks give mask 15, so 0x0D is 13, one past the ROM, and wraps to 1, while
    // 0x1F is 15 and wraps to 3; 5 banks give mask 7, so 0x0F is 7 and wraps to 2.
    const row rows[] = {
        {12, 9, 9},  {12, 0x0D, 1}, {12, 0x1F, 3}, {12, 0xF5, 5}, {5, 6, 1},
        {5, 0x0F, 2}, {9, 0x0F, 6},  {16, 0x1F, 15}, {7, 7, 0},    {1, 0xFF, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.chrBanks) << " banks, value " << int(r.value));
        load(3, 2, r.chrBanks);
        gMapper->cpuWrite(0x8000, r.value);
        EXPECT_EQ(chrBlock(0x0000), r.bank * 8);
        EXPECT_EQ(chrBlock(0x1C00), r.bank * 8 + 7);
    }
}

TEST_F(simpleMappersTest, mapper7SelectsThirtyTwoKilobytesAndOneScreen) {
    // 256 KB of PRG, CHR RAM and flag bit 0 set; the map still starts with all four slots on
    // screen 0, so the header bit does not choose it.
    load(7, 16, 0, 0x01);
    expectMap(0, 0, 0, 0);
    EXPECT_EQ(prgBlock(0x8000), 0);
    EXPECT_EQ(prgBlock(0xC000), 16);
    // Eight 32 KB banks and the low three bits select: 7 gives bank 7 at blocks 224 and 240, and
    // 0xE9 gives bank 1 at block 32.
    const bankRow rows[] = {{7, 224, 240, 0}, {0x10, 0, 16, 0}, {0x13, 96, 112, 0}, {0xE9, 32, 48, 0}};
    for (const bankRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "value " << int(r.value));
        gMapper->cpuWrite(0x8000, r.value);
        EXPECT_EQ(prgBlock(0x8000), r.block8000);
        EXPECT_EQ(prgBlock(0xC000), r.blockC000);
        // Bit 4 picks the one screen that all four name-table slots show.
        uint8_t screen = (r.value & 0x10) ? 1 : 0;
        expectMap(screen, screen, screen, screen);
    }
}

// Every bank value on ROMs whose sizes leave the register's reach (single banks,
// counts that are not powers of two) stays inside the ROM; the sanitizers catch
// any read past it.
TEST_F(simpleMappersTest, noBankValueLeavesTheRom) {
    struct row {
        uint8_t number, prgBanks, chrBanks;
    };
    // Sizes where the register's bits reach past the ROM: single banks, 3, 5 or 6 PRG banks, 3 or
    // 5 CHR banks, and zero CHR banks for CHR RAM.
    const row rows[] = {{2, 1, 1}, {2, 3, 1}, {2, 5, 0}, {3, 1, 1}, {3, 1, 3}, {3, 2, 5},
                        {7, 1, 1}, {7, 3, 0}, {7, 6, 1}, {0, 1, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mapper " << int(r.number) << " prg " << int(r.prgBanks)
                                        << " chr " << int(r.chrBanks));
        load(r.number, r.prgBanks, r.chrBanks);
        int prgBlocks = r.prgBanks * 16, chrBlocks = r.chrBanks * 8;
        for (int value = 0; value < 256; ++value) {
            gMapper->cpuWrite(0x8000, static_cast<uint8_t>(value));
            // Data reads at the last byte of each window also run the offset recording at the top
            // of the range.
            gMapper->cpuRead(0xBFFF, true);
            gMapper->cpuRead(0xFFFF, true);
            for (uint16_t a : {0x8000, 0xBC00, 0xC000, 0xFC00}) ASSERT_LT(prgBlock(a), prgBlocks);
            // With CHR RAM there is no CHR ROM block count to compare against.
            if (chrBlocks == 0) continue;
            gMapper->ppuRead(0x1FFF);
            for (uint16_t a : {0x0000, 0x1C00}) ASSERT_LT(chrBlock(a), chrBlocks);
            uint8_t pattern;
            int32_t tileId = 0, chrAddress = 0;
            // A tile at $1FF0 on row 255 reaches past pattern space, yet its id must stay within
            // the ROM's 64 tiles per KB.
            gMapper->fetchPattern(0x1FF0, 255, false, pattern, tileId, chrAddress);
            ASSERT_LT(tileId, chrBlocks * 64);
        }
    }
}

TEST_F(simpleMappersTest, prgRamAndUnmappedRange) {
    for (uint8_t number : {0, 2, 3, 7}) {
        // With flag 0x02, written PRG RAM is marked dirty; with 0x00 the writes still land but
        // leave prgRamDirty false.
        for (uint8_t flags : {0x00, 0x02}) {
            SCOPED_TRACE(testing::Message() << "mapper " << int(number) << " flags " << int(flags));
            load(number, 2, 1, flags);
            // $4020-$5FFF is unmapped: writes are dropped, reads give 0 and nothing is marked
            // dirty.
            gMapper->cpuWrite(0x4020, 0x99);
            gMapper->cpuWrite(0x5FFF, 0x99);
            EXPECT_FALSE(gCartridge->prgRamDirty);
            EXPECT_EQ(gMapper->cpuRead(0x4020, true), 0);
            EXPECT_EQ(gMapper->cpuRead(0x5FFF, false), 0);
            // $6000-$7FFF is PRG RAM indexed from $6000, so $6001 is prgRam[1].
            gMapper->cpuWrite(0x6001, 0x42);
            gMapper->cpuWrite(0x7FFF, 0x43);
            EXPECT_EQ(gCartridge->prgRam[1], 0x42);
            EXPECT_EQ(gMapper->cpuRead(0x6001, false), 0x42);
            EXPECT_EQ(gMapper->cpuRead(0x7FFF, false), 0x43);
            EXPECT_EQ(gCartridge->prgRamDirty, flags == 0x02);
            // Data reads from PRG RAM or the unmapped range record no PRG offset, so it stays -1.
            EXPECT_EQ(gMapper->lastPrgOffset, -1);
            EXPECT_EQ(prgBlock(0x8000), 0);  // PRG RAM writes switch no bank
        }
    }
}

// Data reads record their PRG offset, other reads do not; a CHR-RAM write then
// names that PRG tile as the source of the tile written.
TEST_F(simpleMappersTest, chrRamWritesRecordDataReadSource) {
    struct row {
        uint8_t number, bankValue;
        uint16_t readAddress;
        int32_t prgOffset;
    };
    // Offsets traced: mapper 2 with bank 3 puts $8010 at 3 × 0x4000 + 0x10 = 0xC010 and $FFF0 in
    // the fixed bank 7 at 0x1FFF0; mapper 7 with bank 1 puts $8040 at 0x8040; mappers 0 and 3 map
    // the first 32 KB, so $C456 is 0x4456.
    const row rows[] = {
        {0, 0, 0x8123, 0x0123},  {0, 0, 0xC456, 0x4456},  {2, 3, 0x8010, 0xC010},
        {2, 3, 0xFFF0, 0x1FFF0}, {3, 1, 0xC020, 0x4020},  {7, 1, 0x8040, 0x8040},
        {7, 1, 0xFFFF, 0xFFFF},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mapper " << int(r.number) << " address " << r.readAddress);
        // Eight PRG banks and no CHR ROM, so pattern space is CHR RAM.
        load(r.number, 8, 0);
        gMapper->cpuWrite(0x8000, r.bankValue);
        // A CHR RAM write before any data read has no source to record and stores -1.
        gMapper->ppuWrite(0x0000, 1);
        EXPECT_EQ(gCartridge->chrRamTileSource[0], -1);

        // Each PRG byte reads back as inesTag of its offset, which pins where the read went.
        EXPECT_EQ(gMapper->cpuRead(r.readAddress, true), inesTag(static_cast<uint32_t>(r.prgOffset)));
        EXPECT_EQ(gMapper->lastPrgOffset, r.prgOffset);
        gMapper->cpuRead(0x8777, false);  // an opcode or pointer fetch in between
        gMapper->cpuRead(0x6000, true);
        EXPECT_EQ(gMapper->lastPrgOffset, r.prgOffset);

        // Byte 0x1235 lies in tile 0x123, whose source becomes the last data offset in 16-byte
        // units, e.g. 0xC010 >> 4 = 0xC01.
        gMapper->ppuWrite(0x1235, 0xC3);
        EXPECT_EQ(gCartridge->chrRam[0x1235], 0xC3);
        EXPECT_EQ(gMapper->ppuRead(0x1235), 0xC3);
        EXPECT_EQ(gCartridge->chrRamTileSource[0x123], r.prgOffset >> 4);
        // Addresses from $2000 up lie outside pattern space and read 0.
        EXPECT_EQ(gMapper->ppuRead(0x2000), 0);
    }
}

TEST_F(simpleMappersTest, chrRomIgnoresWrites) {
    for (uint8_t number : {0, 2, 3, 7}) {
        SCOPED_TRACE(testing::Message() << "mapper " << int(number));
        load(number, 2, 1);
        gMapper->cpuRead(0x8100, true);
        std::vector<uint8_t> before = gCartridge->chrRom;
        gMapper->ppuWrite(0x0100, 0x77);
        gMapper->ppuWrite(0x1FFF, 0x77);
        EXPECT_EQ(gCartridge->chrRom, before);
        // The byte still reads back as the ROM's own tag for offset 0x100.
        EXPECT_EQ(gMapper->ppuRead(0x0100), inesTag(0x100));
    }
}

TEST_F(simpleMappersTest, fetchPatternAddressesAndTileIds) {
    for (uint8_t number : {0, 2, 3, 7}) {
        SCOPED_TRACE(testing::Message() << "mapper " << int(number));
        load(number, 2, 0);
        // Each CHR RAM byte holds its address times 7, cut to 8 bits, so a fetched byte shows
        // which address was read.
        for (int i = 0; i < 0x2000; ++i) gCartridge->chrRam[i] = static_cast<uint8_t>(i * 7);
        uint8_t pattern = 0;
        int32_t tileId = 0, chrAddress = 0;

        // Row 9 is row 1 of the next tile; the high plane is 8 bytes on.
        gMapper->fetchPattern(0x0120, 9, true, pattern, tileId, chrAddress);
        EXPECT_EQ(pattern, static_cast<uint8_t>(0x131 * 7));
        // chrAddress is the start of the fetched tile, 0x130, for either plane, and tileId is that
        // address divided by 16.
        EXPECT_EQ(chrAddress, 0x130);
        EXPECT_EQ(tileId, 0x13);
        gMapper->fetchPattern(0x0120, 9, false, pattern, tileId, chrAddress);
        EXPECT_EQ(pattern, static_cast<uint8_t>(0x139 * 7));
        EXPECT_EQ(chrAddress, 0x130);

        // With chrRamMatch set, tileId is the PRG tile recorded as the source of the CHR RAM tile
        // instead of the tile's own number.
        gLinks.chrRamMatch = true;
        gMapper->fetchPattern(0x1000, 0, true, pattern, tileId, chrAddress);
        EXPECT_EQ(tileId, -1);  // never written since the load
        // The data read at $8345 is PRG offset 0x345 with each mapper's starting banks, and the
        // write to $1003 stamps tile 0x100 with 0x345 >> 4 = 0x34.
        gMapper->cpuRead(0x8345, true);
        gMapper->ppuWrite(0x1003, 0);
        gMapper->fetchPattern(0x1000, 0, true, pattern, tileId, chrAddress);
        EXPECT_EQ(tileId, 0x34);
        EXPECT_EQ(chrAddress, 0x1000);

        // Fetches for empty sprite slots run past $1FFF and must stay inside.
        gMapper->fetchPattern(0x1FF0, 255, false, pattern, tileId, chrAddress);
        EXPECT_GE(chrAddress, 0);
        EXPECT_LT(chrAddress, 0x2000);
        gLinks.chrRamMatch = false;
    }
    // With CHR ROM the tile id counts from the ROM start, (0x1C40 + 8 + 3) / 16 = 0x1C4, and
    // chrAddress keeps the caller's 55.
    load(0, 1, 1);
    uint8_t pattern = 0;
    int32_t tileId = 0, chrAddress = 55;
    gMapper->fetchPattern(0x1C40, 3, false, pattern, tileId, chrAddress);
    EXPECT_EQ(tileId, 0x1C4);
    EXPECT_EQ(pattern, 7);
    EXPECT_EQ(chrAddress, 55);
}

TEST_F(simpleMappersTest, stateRoundTripAndSizes) {
    struct row {
        uint8_t number;
        size_t size;
    };
    // Expected state sizes in bytes; mapper 0 saves nothing, so its round trip rests on the
    // reloaded image alone.
    const row rows[] = {{0, 0}, {2, 13}, {3, 18}, {7, 13}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mapper " << int(r.number));
        load(r.number, 8, 4);
        gMapper->cpuWrite(0x8000, 0x13);
        // With bank value 0x13, a data read at $9234 leaves a last offset of the $8000 window's
        // start plus 0x1234, which the loaded state must bring back.
        gMapper->cpuRead(0x9234, true);
        stateWriter out;
        gMapper->saveState(out);
        ASSERT_EQ(out.data.size(), r.size);
        int before8000 = prgBlock(0x8000), beforeC000 = prgBlock(0xC000), beforeChr = chrBlock(0);
        uint8_t beforeMap[4];
        std::memcpy(beforeMap, gSysMemory->nametableMap, 4);

        // Reloading resets the mapper, so values that match afterwards come from the state.
        load(r.number, 8, 4);
        stateReader in(out.data.data(), out.data.size());
        EXPECT_TRUE(gMapper->loadState(in));
        // The reader must consume every saved byte and nothing past them.
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(prgBlock(0x8000), before8000);
        EXPECT_EQ(prgBlock(0xC000), beforeC000);
        EXPECT_EQ(chrBlock(0), beforeChr);
        EXPECT_EQ(std::memcmp(beforeMap, gSysMemory->nametableMap, 4), 0);
        if (r.size > 0) {
            EXPECT_EQ(gMapper->lastPrgOffset, static_cast<int32_t>(before8000 * 1024 + 0x1234));
        }
    }
}

TEST_F(simpleMappersTest, badStatePartsAreRefusedUnchanged) {
    // Writes a 32-bit value little-endian over the four saved bytes starting at the given offset.
    auto le32 = [](std::vector<uint8_t>& d, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct row {
        const char* name;
        uint8_t number;
        size_t at;           // where the bad value goes; SIZE_MAX: drop the last byte
        uint32_t value;
    };
    // The offsets used put the last offset at byte 1 for mappers 2 and 7 and at byte 2 for mapper
    // 3, whose PRG windows follow at bytes 10 and 14. Eight 16 KB banks make PRG 0x20000 bytes, so
    // 0x20000 is one past the end and a 16 KB window from 0x1C001 ends one byte past it.
    const row rows[] = {
        {"mapper2 last offset past PRG", 2, 1, 0x20000},
        {"mapper2 negative last offset", 2, 1, 0xFFFFFFFE},
        {"mapper2 short", 2, SIZE_MAX, 0},
        {"mapper3 last offset past PRG", 3, 2, 0x20000},
        {"mapper3 PRG window past ROM", 3, 10, 0x1C001},
        {"mapper3 second PRG window past ROM", 3, 14, 0x20000},
        {"mapper3 short", 3, SIZE_MAX, 0},
        {"mapper7 last offset past PRG", 7, 1, 0x7FFFFFFF},
        {"mapper7 short", 7, SIZE_MAX, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load(r.number, 8, 4);
        gMapper->cpuWrite(0x8000, 0x05);
        stateWriter out;
        gMapper->saveState(out);
        std::vector<uint8_t> data = out.data;
        if (r.at == SIZE_MAX)
            data.pop_back();
        else
            le32(data, r.at, r.value);

        // A different bank and a data read at $8010 set up the values that the refused load must
        // leave exactly as they are, last offset included.
        load(r.number, 8, 4);
        gMapper->cpuWrite(0x8000, 0x02);
        gMapper->cpuRead(0x8010, true);
        int before8000 = prgBlock(0x8000), beforeC000 = prgBlock(0xC000), beforeChr = chrBlock(0);
        stateReader in(data.data(), data.size());
        EXPECT_FALSE(gMapper->loadState(in));
        EXPECT_EQ(prgBlock(0x8000), before8000);
        EXPECT_EQ(prgBlock(0xC000), beforeC000);
        EXPECT_EQ(chrBlock(0), beforeChr);
        EXPECT_EQ(gMapper->lastPrgOffset, before8000 * 1024 + 0x10);
    }
}

// What follows from the cartridge is never taken from a state: CNROM's bank mask is
// recomputed, and NROM, UxROM and CNROM, which keep the header's mirroring, refuse a
// state whose name-table map is another.
TEST_F(simpleMappersTest, statesCannotChangeWhatTheCartridgeFixes) {
    load(3, 2, 4);
    gMapper->cpuWrite(0x8000, 1);
    stateWriter out;
    gMapper->saveState(out);
    std::vector<uint8_t> data = out.data;
    // If the zeroed mask were taken, only bank 0 could be reached; bank 1 at block 8 and then bank
    // 3 at block 24 show the mask is rebuilt from the four CHR banks.
    data[1] = 0;  // the mask
    load(3, 2, 4);
    stateReader in(data.data(), data.size());
    ASSERT_TRUE(gMapper->loadState(in));
    EXPECT_EQ(chrBlock(0), 8);
    gMapper->cpuWrite(0x8000, 3);
    EXPECT_EQ(chrBlock(0), 24);

    const uint8_t vertical[4] = {0, 0, 1, 1}, horizontal[4] = {0, 1, 0, 1}, single[4] = {0, 0, 0, 0};
    // Mapper 0 saves no bytes, so its refusals turn only on the map held in gSysMemory when
    // loadState runs; each state is refused under the two maps listed first and taken once the map
    // holds the remaining two-screen arrangement.
    for (uint8_t number : {0, 2, 3}) {
        for (uint8_t lowFlags : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "mapper " << int(number) << ", flags " << int(lowFlags));
            load(number, 2, 1, lowFlags);
            stateWriter part;
            gMapper->saveState(part);
            for (const uint8_t* map : {lowFlags ? horizontal : vertical, single}) {
                std::memcpy(gSysMemory->nametableMap, map, 4);
                stateReader refused(part.data.data(), part.data.size());
                EXPECT_FALSE(gMapper->loadState(refused));
            }
            std::memcpy(gSysMemory->nametableMap, lowFlags ? vertical : horizontal, 4);
            stateReader taken(part.data.data(), part.data.size());
            EXPECT_TRUE(gMapper->loadState(taken));
        }
    }
}

}  // namespace
