/*
 * Tests the mappers numbered 9 and 10 through a fixture that loads an iNES image from the builder
 * into the global mapper. The fixture then drives that mapper with CPU writes, CPU and PPU reads
 * and pattern fetches. Results are checked against tags the builder places in ROM, so a byte read
 * shows which block it came from. The tables cover register decoding and masking, the fixed upper
 * PRG windows, the CHR latches that switch after trigger tiles, and PRG RAM. They also cover a
 * saved state that must round-trip and be rejected whole when any field is out of range.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/mappers/mapper10.h"
#include "core/mappers/mapper9.h"
#include "tests/support/inesBuilder.h"

namespace {

// One CPU register write; play replays lists of these through cpuWrite in order, so a later write
// to the same register wins.
struct write {
    uint16_t address;
    uint8_t value;
};

// Expected nametableMap contents for each mirroring mode, compared whole through map().
const std::array<uint8_t, 4> verticalMap{0, 0, 1, 1};
const std::array<uint8_t, 4> horizontalMap{0, 1, 0, 1};

// CHR registers of the latch tests: $FD/$FE banks 1/2 for $0000, 3/4 for $1000.
const std::vector<write> chrSetup = {{0xB000, 1}, {0xC000, 2}, {0xD000, 3}, {0xE000, 4}};

class mapper9Test : public coreFixture {
protected:
    // Loads a new image with the given mapper number, 16 KB PRG and 8 KB CHR bank counts and
    // header low flags, then points m at the mapper built for it; m is replaced on every call, so
    // a test can load several images in turn.
    mapper9& load(uint8_t number, uint8_t prgBanks, uint8_t chrBanks, uint8_t lowFlags = 0,
                  const std::string& file = "game.nes") {
        EXPECT_TRUE(loadImage(inesBuilder::forMapper(number, prgBanks, chrBanks, lowFlags), file));
        m = dynamic_cast<mapper9*>(gMapper);
        EXPECT_NE(m, nullptr);
        return *m;
    }
    void play(const std::vector<write>& writes) {
        for (const write& w : writes) m->cpuWrite(w.address, w.value);
    }
    // The 1 KB ROM block a CPU address shows, from the tags.
    int prgBlockAt(uint16_t address) {
        // The two bytes at the address form a little-endian block number; << binds tighter than |,
        // so the second byte is the high one.
        return m->cpuRead(address, false) | m->cpuRead(static_cast<uint16_t>(address + 1), false) << 8;
    }
    // The 4 KB CHR bank of a half, read away from the trigger tiles.
    int chrBankOf(int half) { return m->ppuRead(static_cast<uint16_t>(half * 0x1000)) / 4; }
    std::array<uint8_t, 4> map() const {
        std::array<uint8_t, 4> out;
        std::memcpy(out.data(), gSysMemory->nametableMap, 4);
        return out;
    }
    // Serializes the mapper's state so a test can check its byte layout or compare two states.
    std::vector<uint8_t> save() {
        stateWriter w;
        m->saveState(w);
        return w.data;
    }

    mapper9* m = nullptr;
};

// Both numbers build an object usable as mapper9, but only 10 yields the mapper10 subclass.
TEST_F(mapper9Test, factoryBuildsBothClasses) {
    load(9, 8, 8);
    EXPECT_EQ(dynamic_cast<mapper10*>(gMapper), nullptr);
    load(10, 8, 8);
    EXPECT_NE(dynamic_cast<mapper10*>(gMapper), nullptr);
}

// With 128 KB of PRG, 8 KB bank n starts at block 8n and the fixed last three banks sit at 104,
// 112 and 120. Mapper 10 switches 16 KB at $8000-$BFFF, so bank 2 gives 32 and 40. Masks follow
// the ROM size: 0x1F & 15 = 15 on mapper 9, 9 & 7 = 1 on mapper 10, CHR 0x13 & 15 = 3. $AFFF and
// $A123 act as $A000.
TEST_F(mapper9Test, registerWritesSelectWindowsAndMirroring) {
    struct row {
        const char* name;
        uint8_t number;
        std::vector<write> writes;
        std::array<int, 4> prgBlocks;  // at $8000, $A000, $C000, $E000
        int chr0, chr1;
        std::array<uint8_t, 4> mirroring;
    };
    // 128 KB PRG ROM, 64 KB CHR ROM (sixteen 4 KB banks).
    const std::vector<row> rows = {
        {"mapper 9 power on", 9, {}, {0, 104, 112, 120}, 0, 0, verticalMap},
        {"mapper 9 bank 2 at $8000, last 24 KB fixed", 9, {{0xA000, 2}}, {16, 104, 112, 120}, 0, 0, verticalMap},
        {"mapper 9 bank masked to the ROM", 9, {{0xAFFF, 0x1F}}, {120, 104, 112, 120}, 0, 0, verticalMap},
        {"mapper 10 bank 2 is 16 KB", 10, {{0xA000, 2}}, {32, 40, 112, 120}, 0, 0, verticalMap},
        {"mapper 10 bank masked to the ROM", 10, {{0xA123, 9}}, {16, 24, 112, 120}, 0, 0, verticalMap},
        {"$8000 and $9000 do nothing", 9, {{0x8000, 5}, {0x9FFF, 5}}, {0, 104, 112, 120}, 0, 0, verticalMap},
        {"$FD registers select with the latches at 0", 9, {{0xB000, 5}, {0xC000, 6}, {0xD000, 7}, {0xE000, 8}},
         {0, 104, 112, 120}, 5, 7, verticalMap},
        {"CHR banks masked to the ROM", 10, {{0xBFFF, 0x13}, {0xD000, 0xFF}}, {0, 8, 112, 120}, 3, 15, verticalMap},
        {"$F000 bit 0 set: horizontal", 9, {{0xF000, 1}}, {0, 104, 112, 120}, 0, 0, horizontalMap},
        {"$F000 bit 0 clear: vertical", 10, {{0xF000, 1}, {0xFFFF, 0xFE}}, {0, 8, 112, 120}, 0, 0, verticalMap},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row reloads the image, so one row's writes never carry into the next.
        load(r.number, 8, 8);
        play(r.writes);
        // Each 8 KB quarter of $8000-$FFFF is checked by the block at its start.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(prgBlockAt(static_cast<uint16_t>(0x8000 + i * 0x2000)), r.prgBlocks[i]) << i;
        EXPECT_EQ(chrBankOf(0), r.chr0);
        EXPECT_EQ(chrBankOf(1), r.chr1);
        EXPECT_EQ(map(), r.mirroring);
    }
}

// ROMs of bank counts that are no power of two: a bank number is masked to the next
// power of two at or above the count, less one, so every bank is reached, and a bank
// the mask lets through past the ROM wraps inside it.
TEST_F(mapper9Test, everyBankOfANonPowerOfTwoRomIsReached) {
    struct row {
        uint8_t number, prgBanks, chrBanks;  // in 16 KB and 8 KB units
        int prgBankBlocks;                   // 1 KB blocks per switchable PRG bank
    };
    // Example: mapper 9 with 6 PRG banks has twelve 8 KB banks and mask 16, so bank 13 gives 13 &
    // 15 = 13, then 13 % 12 = 1.
    const auto reached = [](int bank, int count) {
        int mask = 1;
        while (mask < count) mask <<= 1;
        return (bank & (mask - 1)) % count;
    };
    for (const row& r : {row{9, 6, 6, 8}, row{9, 3, 5, 8}, row{10, 6, 6, 16}, row{10, 5, 3, 16}}) {
        SCOPED_TRACE(testing::Message() << "mapper " << int(r.number) << ", " << int(r.prgBanks) << " PRG and "
                                        << int(r.chrBanks) << " CHR banks");
        load(r.number, r.prgBanks, r.chrBanks);
        // Counts are in switchable units: six 16 KB banks are 96 blocks, 96 / 8 = 12 banks on
        // mapper 9 and 96 / 16 = 6 on mapper 10; CHR doubles the 8 KB count to get 4 KB banks.
        const int prgCount = r.prgBanks * 16 / r.prgBankBlocks, chrCount = r.chrBanks * 2;
        for (int bank = 0; bank < 16; ++bank) {
            // The same value goes to the PRG register and the $FD register of $0000; no trigger
            // tile is read, so latch0 stays 0 and chrBankOf(0) shows that register.
            play({{0xA000, static_cast<uint8_t>(bank)}, {0xB000, static_cast<uint8_t>(bank)}});
            EXPECT_EQ(prgBlockAt(0x8000), reached(bank, prgCount) * r.prgBankBlocks) << "PRG bank " << bank;
            EXPECT_EQ(chrBankOf(0), reached(bank, chrCount)) << "CHR bank " << bank;
        }
    }
}

TEST_F(mapper9Test, fixedWindowsStayInsideSmallRoms) {
    // 16 KB of PRG ROM has no third-to-last 8 KB bank.
    load(9, 1, 1);
    // Every window, the fixed ones included, must fall inside the 16 blocks; $E000 shows the last
    // 8 KB, which starts at block 8.
    for (uint32_t a = 0x8000; a <= 0xFFFF; a += 0x2000) EXPECT_LT(prgBlockAt(static_cast<uint16_t>(a)), 16);
    EXPECT_EQ(prgBlockAt(0xE000), 8);
}

TEST_F(mapper9Test, dataReadsRecordTheirPrgOffset) {
    load(9, 8, 8);
    play({{0xA000, 3}});
    // A code read leaves lastPrgOffset at -1 as loaded. A data read stores the byte's PRG ROM
    // offset: bank 3 gives 3*0x2000 + 0x123 = 0x6123, and $E004 lies in the last 8 KB, at 0x1E004.
    m->cpuRead(0x8123, false);
    EXPECT_EQ(m->lastPrgOffset, -1);
    m->cpuRead(0x8123, true);
    EXPECT_EQ(m->lastPrgOffset, 3 * 0x2000 + 0x123);
    m->cpuRead(0xE004, true);
    EXPECT_EQ(m->lastPrgOffset, 0x20000 - 0x2000 + 4);
}

// Each row starts from the CHR setup above; prime is a $2007 read that sets a
// latch first (0: none). The byte read must come from the bank selected before.
TEST_F(mapper9Test, latchesSwitchAfterTheHighPlaneOfTriggerTiles) {
    // oldBank, chr0 and chr1 are the numbers chrSetup stored, so they name which register is live
    // before and after the read.
    struct row {
        const char* name;
        uint8_t number;
        uint16_t prime;
        bool ppuRead;  // a $2007 read rather than a pattern fetch
        uint16_t address;
        uint8_t row;
        bool lowPlane;
        int oldBank;  // the bank the byte comes from
        int chr0, chr1;  // banks afterwards
    };
    // Mapper 9 switches the $0000 latch only on the high-plane byte of row 0 ($0FD8/$0FE8). Mapper
    // 10 and both mappers' $1000 latch take any high-plane byte of the tile, as the row 3 and
    // $0FDC rows show. Low-plane bytes and tiles $FC and $FF never switch.
    const std::vector<row> rows = {
        {"$FE of $1000, high plane", 9, 0, false, 0x1FE0, 0, false, 3, 1, 4},
        {"$FE of $1000, low plane", 9, 0, false, 0x1FE0, 0, true, 3, 1, 3},
        {"$FE of $1000, row 5 high", 9, 0, false, 0x1FE0, 5, false, 3, 1, 4},
        {"$FD of $1000 after $FE", 9, 0x1FE8, false, 0x1FD0, 7, false, 4, 1, 3},
        {"8x16 lower half is tile $FD", 9, 0x1FE8, false, 0x1FC0, 10, false, 4, 1, 3},
        {"$FE of $0000, row 0: exact trigger", 9, 0, false, 0x0FE0, 0, false, 1, 2, 3},
        {"$FE of $0000, row 3: mapper 9 ignores", 9, 0, false, 0x0FE0, 3, false, 1, 1, 3},
        {"$FE of $0000, row 3: mapper 10 switches", 10, 0, false, 0x0FE0, 3, false, 1, 2, 3},
        {"$FD of $0000 after $FE", 9, 0x0FE8, false, 0x0FD0, 0, false, 2, 1, 3},
        {"$FF of $1000 is no trigger", 10, 0, false, 0x1FF0, 0, false, 3, 1, 3},
        {"$FC of $0000 is no trigger", 10, 0, false, 0x0FC0, 0, false, 1, 1, 3},
        {"$2007 read of $0FDC: mapper 9 ignores", 9, 0x0FE8, true, 0x0FDC, 0, false, 2, 2, 3},
        {"$2007 read of $0FDC: mapper 10 switches", 10, 0x0FE8, true, 0x0FDC, 0, false, 2, 1, 3},
        {"$2007 read of $0FD8", 9, 0x0FE8, true, 0x0FD8, 0, false, 2, 1, 3},
        {"$2007 read of $1FEF", 9, 0, true, 0x1FEF, 0, false, 3, 1, 4},
        {"$2007 read of a low-plane byte", 10, 0, true, 0x1FE7, 0, false, 3, 1, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load(r.number, 8, 8);
        play(chrSetup);
        // The prime reads the $FE trigger byte, so afterwards the latch selects the second
        // register of that half.
        if (r.prime) m->ppuRead(r.prime);
        uint8_t value;
        uint32_t byteOffset;
        if (r.ppuRead) {
            value = m->ppuRead(r.address);
            byteOffset = r.address & 0x0FFF;
        } else {
            // -2 marks untouched outputs: with CHR ROM the fetch sets tileId but must leave
            // chrAddress alone.
            int32_t tileId = -2, chrAddress = -2;
            m->fetchPattern(r.address, r.row, r.lowPlane, value, tileId, chrAddress);
            // Byte the fetch reads: rows 8-15 fall in the next tile (+16), the high plane is 8
            // bytes on, and row & 7 picks the line. For example, $1FC0 row 10 high gives $1FDA,
            // inside tile $FD.
            uint32_t a = r.address + (r.row >= 8 ? 16u : 0u) + (r.lowPlane ? 0u : 8u) + (r.row & 7u);
            byteOffset = a & 0x0FFF;
            // tileId is the byte's offset in CHR ROM divided by 16, the tile's index there.
            EXPECT_EQ(tileId, static_cast<int32_t>((r.oldBank * 0x1000u + byteOffset) >> 4));
            EXPECT_EQ(chrAddress, -2);
        }
        // The byte comes from oldBank, so the switch takes effect only after the triggering byte
        // is read.
        EXPECT_EQ(value, inesTag(r.oldBank * 0x1000u + byteOffset));
        EXPECT_EQ(chrBankOf(0), r.chr0);
        EXPECT_EQ(chrBankOf(1), r.chr1);
    }
}

TEST_F(mapper9Test, switchedLatchHoldsForTheRestOfTheLine) {
    load(9, 8, 8);
    play(chrSetup);
    uint8_t low = 0, high = 0;
    int32_t id = 0, chrAddress = 0;
    // Tiles fetched as a line does: $FE of the $1000 table, then two ordinary tiles.
    m->fetchPattern(0x1FE0, 2, true, low, id, chrAddress);
    // The switch follows the high plane, so both planes of tile $FE come from bank 3, and the
    // later tiles on the line read bank 4.
    m->fetchPattern(0x1FE0, 2, false, high, id, chrAddress);
    EXPECT_EQ(low, inesTag(3 * 0x1000 + 0xFE2));
    EXPECT_EQ(high, inesTag(3 * 0x1000 + 0xFEA));
    for (uint16_t tile : {0x1010, 0x1400}) {
        m->fetchPattern(tile, 2, true, low, id, chrAddress);
        EXPECT_EQ(low, inesTag(4 * 0x1000 + (tile & 0xFFF) + 2));
        EXPECT_EQ(id, static_cast<int32_t>((4 * 0x1000 + (tile & 0xFFF) + 2) >> 4));
    }
}

TEST_F(mapper9Test, chrRamLatchesFollowFetchesOnly) {
    load(9, 8, 0);
    // With CHR RAM a $2007 read of $0FE8 leaves latch0 at 0, while the fetch of tile $FE sets it.
    // chrAddress then reports the tile's address, $0FE0.
    m->ppuWrite(0x0FE8, 0x5A);
    EXPECT_EQ(m->ppuRead(0x0FE8), 0x5A);
    EXPECT_EQ(m->state.latch0, 0);
    uint8_t pattern = 0;
    int32_t id = 0, chrAddress = 0;
    m->fetchPattern(0x0FE0, 0, false, pattern, id, chrAddress);
    EXPECT_EQ(pattern, 0x5A);
    EXPECT_EQ(chrAddress, 0x0FE0);
    EXPECT_EQ(m->state.latch0, 1);
}

TEST_F(mapper9Test, prgRamReadsZeroOnFourScreenCartridges) {
    struct row {
        const char* name;
        uint8_t lowFlags;
        uint8_t readBack;
        bool dirty;
    };
    // Low flag 0x02 marks a battery and 0x08 four-screen. Writes to $6000-$7FFF land in prgRam at
    // address - $6000 in every row, but on the four-screen cartridge reads give 0. prgRamDirty is
    // set only with a battery.
    const std::vector<row> rows = {
        {"battery", 0x02, 0x77, true},
        {"no battery", 0x00, 0x77, false},
        {"four-screen with battery", 0x0A, 0x00, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load(10, 8, 8, r.lowFlags, std::string(r.name) + ".nes");
        m->cpuWrite(0x7123, 0x77);
        EXPECT_EQ(gCartridge->prgRam[0x1123], 0x77);
        EXPECT_EQ(m->cpuRead(0x7123, false), r.readBack);
        EXPECT_EQ(gCartridge->prgRamDirty, r.dirty);
        EXPECT_EQ(m->cpuRead(0x5000, false), 0);
        // Power-on mirroring comes from the mapper, not the header.
        EXPECT_EQ(map(), verticalMap);  // the header says horizontal
    }
}

TEST_F(mapper9Test, stateRoundTripRestoresBanksLatchesAndMirroring) {
    for (uint8_t number : {9, 10}) {
        SCOPED_TRACE(number);
        load(number, 8, 8);
        play(chrSetup);
        play({{0xA000, 5}, {0xF000, 1}});
        m->ppuRead(0x1FE8);
        m->cpuRead(0x9234, true);
        std::vector<uint8_t> saved = save();
        ASSERT_EQ(saved.size(), 42u);
        EXPECT_EQ(saved[0], 0x00);
        EXPECT_EQ(saved[1], 0xF0);  // registerMask
        EXPECT_EQ(saved[2], 15);    // chrMask
        EXPECT_EQ(saved[7], 1);     // latch1
        EXPECT_EQ(saved[8], 5);     // prgBank
        EXPECT_EQ(saved[13], 1);    // mirroring

        // A new object of the same class loads the bytes. Before that, the nametable map is filled
        // with 3, so only loadState can restore the horizontal map. Bank 5 gives block 5*8 = 40 on
        // mapper 9 and 5*16 = 80 on mapper 10.
        mapper9* fresh = number == 9 ? new mapper9() : new mapper10();
        // After the swap m is the new object and fresh holds the loaded mapper, which goes back
        // into m once the new one is deleted.
        std::swap(m, fresh);
        std::memset(gSysMemory->nametableMap, 3, 4);
        stateReader in(saved.data(), saved.size());
        EXPECT_TRUE(m->loadState(in));
        EXPECT_EQ(save(), saved);
        EXPECT_EQ(map(), horizontalMap);
        EXPECT_EQ(chrBankOf(1), 4);
        EXPECT_EQ(prgBlockAt(0x8000), number == 9 ? 40 : 80);
        delete m;
        m = fresh;
    }
}

TEST_F(mapper9Test, loadStateRejectsBadPartsAndRecomputesMasks) {
    load(9, 8, 8);
    play(chrSetup);
    const std::vector<uint8_t> good = save();
    struct row {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
        bool valid;
        int chr0;  // bank of $0000 after a valid load
    };
    // Multi-byte fields are little-endian: 0x10000 at offset 18 is the end of the 64 KB CHR ROM,
    // and 0xF001 at 22 starts a 4 KB window running past it. 0x20000 is the end of the PRG ROM,
    // and 0xFFFFFFFE at 14 is -2. Masks in bytes 0-5 are accepted but recomputed, and a CHR bank
    // of 0xFF at 9 is masked to 15.
    const std::vector<row> rows = {
        {"CHR window past the ROM", 18, {0x00, 0x00, 0x01, 0x00}, false, 0},
        {"CHR window straddling the end", 22, {0x01, 0xF0, 0x00, 0x00}, false, 0},
        {"PRG window past the ROM", 38, {0x00, 0x00, 0x02, 0x00}, false, 0},
        {"lastPrgOffset past the ROM", 14, {0x00, 0x00, 0x02, 0x00}, false, 0},
        {"lastPrgOffset below -1", 14, {0xFE, 0xFF, 0xFF, 0xFF}, false, 0},
        {"latch other than 0 or 1", 6, {2}, false, 0},
        {"masks from another cartridge", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true, 1},
        {"CHR bank beyond the mask", 9, {0xFF}, true, 15},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Setting PRG bank 6 makes the current state differ from good, so an unchanged state after
        // a rejected load shows that no field was applied.
        play({{0xA000, 6}});
        const std::vector<uint8_t> before = save();
        std::vector<uint8_t> part = good;
        std::copy(r.bytes.begin(), r.bytes.end(), part.begin() + static_cast<long>(r.offset));
        stateReader in(part.data(), part.size());
        EXPECT_EQ(m->loadState(in), r.valid);
        std::vector<uint8_t> after = save();
        if (!r.valid) {
            EXPECT_EQ(after, before);
            continue;
        }
        // Recomputed masks make the first six bytes match good even when the part carried 0xFF
        // there.
        EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 6),
                  std::vector<uint8_t>(good.begin(), good.begin() + 6));
        EXPECT_EQ(chrBankOf(0), r.chr0);
    }
    // A state one byte short of full length is rejected.
    stateReader shortPart(good.data(), good.size() - 1);
    EXPECT_FALSE(m->loadState(shortPart));
}

}  // namespace
