/*
 * Tests the mapper 1 chip through its public reads and writes, building each cartridge with
 * inesBuilder and loading it through the fixture. Register values reach the chip as five one-bit
 * CPU writes made by serial. The fixture reads back which PRG and CHR bank a window shows from the
 * tag bytes of the built ROM, and reads the mirroring from the four-entry name-table map in
 * gSysMemory. The state tests save a mapper with stateWriter, then edit or corrupt the bytes.
 * loadState must either take a whole file or leave the power-on mapper untouched.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/mappers/mapper1.h"
#include "tests/support/inesBuilder.h"

namespace {

// One CPU write to the mapper's register space, replayed in order by play.
struct write {
    uint16_t address;
    uint8_t value;
};

// Five one-bit writes, bit 0 first; the last address picks the register.
std::vector<write> serial(uint16_t address, uint8_t value) {
    // Bit i of value goes out as the i-th write, so serial(0xE000, 5) sends 1, 0, 1, 0, 0.
    std::vector<write> out;
    for (int i = 0; i < 5; ++i) out.push_back({address, static_cast<uint8_t>((value >> i) & 1)});
    return out;
}

// Joins two write lists so a row can chain several register loads in the order given.
std::vector<write> operator+(std::vector<write> a, const std::vector<write>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The name-table map expected for each mirroring mode, entry by entry.
const std::array<uint8_t, 4> verticalMap{0, 0, 1, 1};
const std::array<uint8_t, 4> horizontalMap{0, 1, 0, 1};
const std::array<uint8_t, 4> screenAMap{0, 0, 0, 0};
const std::array<uint8_t, 4> screenBMap{1, 1, 1, 1};

class mapper1Test : public coreFixture {
protected:
    // Clears m first, so a failed assertion leaves it null instead of pointing at the previous
    // mapper; lowFlags 1 is the vertical header and 2 battery RAM in the tests below.
    void load(uint8_t prgBanks, uint8_t chrBanks, uint8_t lowFlags = 0) {
        m = nullptr;
        ASSERT_TRUE(loadImage(inesBuilder::forMapper(1, prgBanks, chrBanks, lowFlags)));
        m = dynamic_cast<mapper1*>(gMapper);
        ASSERT_NE(m, nullptr);
    }
    void play(const std::vector<write>& writes) {
        for (const write& w : writes) m->cpuWrite(w.address, w.value);
    }
    // The 16 KB PRG bank and the 4 KB CHR bank each window shows, read through its tags.
    int prgBankAt(uint16_t address) {
        // The two bytes form a little-endian tag, and dividing by 16 gives the 16 KB bank, so a
        // tag of 48 reads as bank 3.
        return (m->cpuRead(address, false) | m->cpuRead(address + 1, false) << 8) / 16;
    }
    // The same for CHR, divided by 4 for a 4 KB bank.
    int chrBankAt(uint16_t address) { return (m->ppuRead(address) | m->ppuRead(address + 1) << 8) / 4; }
    // Copies the current name-table map so it can be compared with the mirroring arrays.
    std::array<uint8_t, 4> map() const {
        std::array<uint8_t, 4> out;
        std::memcpy(out.data(), gSysMemory->nametableMap, 4);
        return out;
    }

    mapper1* m = nullptr;
};

TEST_F(mapper1Test, registerWritesSelectWindowsAndMirroring) {
    // Each row names the bank expected in each window after its writes, on a freshly loaded
    // cartridge.
    struct row {
        const char* name;
        uint8_t prgBanks, chrBanks;
        std::vector<write> writes;
        int prg8000, prgC000, chr0000, chr1000;
        std::array<uint8_t, 4> mirroring;
    };
    // Bits 0, 1, 0, 0, 0 make 2, and 1, 1, 0, 0, 0 make 3. Control $10 gives 32 KB PRG, so $E000 =
    // 3 maps the pair 2 and 3, and mirroring 0 is one-screen A. Under control $0F, $A000 = 5 drops
    // bit 0 to show 4 and 5. Control $19 fixes the first bank, so $C000 shows the $E000 value.
    // After the $80 reset the two collected bits are gone, so the next five writes alone make 6,
    // and $C000 is again the fixed bank 15.
    const std::vector<row> rows = {
        // The mode flags start clear although the control register holds only the mirroring.
        {"power on", 16, 16, {}, 0, 15, 0, 0, verticalMap},
        {"bit 0 of each write", 16, 16, {{0xE000, 0}, {0xE000, 1}, {0xE000, 0}, {0xE000, 0}, {0xE000, 0}},
         2, 15, 0, 0, verticalMap},
        {"only the fifth address counts", 16, 16,
         {{0x8000, 1}, {0x8000, 1}, {0x8000, 0}, {0x8000, 0}, {0xE000, 0}}, 3, 15, 0, 0, verticalMap},
        {"4 KB CHR banks", 16, 16, serial(0xA000, 5) + serial(0xC000, 9), 0, 15, 5, 9, verticalMap},
        {"control $10: 32 KB PRG, one-screen A", 16, 16,
         serial(0x8000, 0x10) + serial(0xE000, 3) + serial(0xA000, 5) + serial(0xC000, 9), 2, 3, 5, 9,
         screenAMap},
        {"8 KB CHR ignores bank 1 and bit 0", 16, 16,
         serial(0x8000, 0x0F) + serial(0xA000, 5) + serial(0xC000, 9), 0, 15, 4, 5, horizontalMap},
        {"first bank fixed, $C000 switches", 16, 16, serial(0x8000, 0x19) + serial(0xE000, 6), 0, 6, 0, 0,
         screenBMap},
        {"control $02: vertical, 32 KB PRG, 8 KB CHR", 16, 16, serial(0x8000, 0x02) + serial(0xE000, 7), 6, 7, 0, 1,
         verticalMap},
        {"a reset discards collected bits, keeps mirroring, fixes the last bank", 16, 16,
         serial(0x8000, 0x12) + serial(0xE000, 4) + std::vector<write>{{0xE000, 1}, {0xE000, 1}, {0x8000, 0x80}} +
             serial(0xE000, 6),
         6, 15, 0, 0, verticalMap},
        {"the fixed bank is the last of the first 256 KB", 32, 1, serial(0xE000, 3), 3, 15, 0, 0, verticalMap},
        {"banks past a small ROM stay inside it", 2, 1, serial(0xE000, 5) + serial(0xA000, 7), 1, 1, 1, 0,
         verticalMap},
    };
    // Every row loads the vertical header, so rows that never write control expect verticalMap.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load(r.prgBanks, r.chrBanks, 1);
        play(r.writes);
        // Each window is read at its start and near its end, so the bank must cover the whole
        // window.
        EXPECT_EQ(prgBankAt(0x8000), r.prg8000);
        EXPECT_EQ(prgBankAt(0xBC00), r.prg8000);
        EXPECT_EQ(prgBankAt(0xC000), r.prgC000);
        EXPECT_EQ(prgBankAt(0xFC00), r.prgC000);
        EXPECT_EQ(chrBankAt(0x0000), r.chr0000);
        EXPECT_EQ(chrBankAt(0x0C00), r.chr0000);
        EXPECT_EQ(chrBankAt(0x1000), r.chr1000);
        EXPECT_EQ(chrBankAt(0x1C00), r.chr1000);
        EXPECT_EQ(map(), r.mirroring);
    }
}

// With lowFlags 0 the header is horizontal, and the control register starts at 3, the value whose
// mirroring gives horizontalMap.
TEST_F(mapper1Test, horizontalHeaderStartsHorizontal) {
    load(2, 1, 0);
    EXPECT_EQ(m->regs.registers[0], 3);
    EXPECT_EQ(map(), horizontalMap);
}

// Bit 4 of the $E000 value gates PRG RAM. With it set, reads give 0 and writes neither store nor
// set prgRamDirty. Clearing it brings back the earlier 0x5A, which shows the 0x77 write was
// dropped.
TEST_F(mapper1Test, prgRamDisableBlocksReadsAndWrites) {
    load(2, 1, 2);  // battery
    m->cpuWrite(0x6123, 0x5A);
    EXPECT_EQ(m->cpuRead(0x6123, false), 0x5A);
    EXPECT_TRUE(gCartridge->prgRamDirty);
    // Cleared so the blocked write below can be seen not to set it.
    gCartridge->prgRamDirty = false;

    play(serial(0xE000, 0x10));
    EXPECT_EQ(m->cpuRead(0x6123, false), 0);
    m->cpuWrite(0x6123, 0x77);
    EXPECT_FALSE(gCartridge->prgRamDirty);

    play(serial(0xE000, 0x00));
    EXPECT_EQ(m->cpuRead(0x6123, false), 0x5A);
    // $5000 lies below PRG RAM and reads 0.
    EXPECT_EQ(m->cpuRead(0x5000, false), 0);
}

TEST_F(mapper1Test, patternFetchesStayInTheirWindow) {
    inesBuilder image = inesBuilder::forMapper(1, 2, 4);
    // Each CHR byte equals the low byte of its offset, so the fetched pattern names the byte that
    // was read, and offset / 16 names its tile.
    for (uint32_t i = 0; i < image.chr.size(); ++i) image.chr[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(loadImage(image));
    m = dynamic_cast<mapper1*>(gMapper);
    ASSERT_NE(m, nullptr);
    play(serial(0xA000, 3) + serial(0xC000, 6));  // $0000 = 4 KB bank 3, $1000 = bank 6

    struct row {
        uint16_t address;
        uint8_t row;
        bool low;
        uint32_t offset;  // in CHR ROM
    };
    // Offsets add the row to the tile address, plus 8 when bit 3 of the row is set and 8 more for
    // the high plane. So $120 + 9 + 8 gives $131 in bank 3, and $FE0 + 40 + 8 gives $1010, which
    // wraps to $010. $1FF0 + 255 + 8 + 8 gives $20FF, which wraps to $0FF of the $0000 window.
    const row rows[] = {
        {0x0120, 9, true, 0x3000 + 0x131},
        {0x0120, 9, false, 0x3000 + 0x139},
        {0x1FF0, 3, true, 0x6000 + 0xFF3},
        {0x0FE0, 40, true, 0x3000 + 0x010},   // row runs past the window and wraps to its start
        {0x1FF0, 255, false, 0x3000 + 0x0FF}, // past $1FFF: the pattern space wraps to $0000
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.address);
        SCOPED_TRACE(static_cast<int>(r.row));
        uint8_t pattern = 0;
        int32_t tileId = 0, chrAddress = -7;
        m->fetchPattern(r.address, r.row, r.low, pattern, tileId, chrAddress);
        EXPECT_EQ(pattern, static_cast<uint8_t>(r.offset));
        EXPECT_EQ(tileId, static_cast<int32_t>(r.offset / 16));
        // A CHR ROM fetch leaves chrAddress as it was passed in.
        EXPECT_EQ(chrAddress, -7);
    }
}

// With no CHR banks the cartridge uses CHR RAM, and the $A000 write does not move it, so $1040
// lands at chrRam[0x1040]. Control $10 gives 32 KB PRG, so $E000 = 5 shows bank 5 at $C000.
TEST_F(mapper1Test, chrRamIsUnbankedAndRecordsTheDataSource) {
    load(8, 0);
    play(serial(0x8000, 0x10) + serial(0xA000, 3) + serial(0xE000, 5));
    EXPECT_EQ(prgBankAt(0xC000), 5);
    m->cpuRead(0xC123, false);  // an instruction fetch records nothing
    EXPECT_EQ(m->lastPrgOffset, -1);
    // With true, the read records PRG offset 5 * $4000 + $125, and the next CHR RAM write stores
    // that offset, shifted down by 4, as the source of tile $104.
    m->cpuRead(0xC125, true);
    m->ppuWrite(0x1040, 0xAB);
    EXPECT_EQ(m->ppuRead(0x1040), 0xAB);
    EXPECT_EQ(gCartridge->chrRam[0x1040], 0xAB);
    EXPECT_EQ(gCartridge->chrRamTileSource[0x104], static_cast<int32_t>((5 * 0x4000 + 0x125) >> 4));

    // With chrRamMatch set, a fetch from CHR RAM reports the recorded source as tileId and sets
    // chrAddress to the CHR address.
    gLinks.chrRamMatch = true;
    uint8_t pattern = 0;
    int32_t tileId = 0, chrAddress = 0;
    m->fetchPattern(0x1040, 0, true, pattern, tileId, chrAddress);
    EXPECT_EQ(pattern, 0xAB);
    EXPECT_EQ(tileId, static_cast<int32_t>((5 * 0x4000 + 0x125) >> 4));
    EXPECT_EQ(chrAddress, 0x1040);
}

// The byte stays as it was even after a PRG read has recorded a source.
TEST_F(mapper1Test, chrWritesToRomChangeNothing) {
    load(2, 2);
    uint8_t before = m->ppuRead(0x0400);
    m->cpuRead(0x8000, true);
    m->ppuWrite(0x0400, static_cast<uint8_t>(before + 1));
    EXPECT_EQ(m->ppuRead(0x0400), before);
}

class mapper1StateTest : public mapper1Test {
protected:
    // A mapper in the middle of everything: modes, banks, a half-collected value.
    std::vector<uint8_t> busyState() {
        load(16, 16, 1);
        // Control $1F means horizontal mirroring, a fixed last bank and 4 KB CHR; $E000 = $15
        // picks bank 5 and sets bit 4, which disables PRG RAM.
        play(serial(0x8000, 0x1F) + serial(0xA000, 7) + serial(0xC000, 12) + serial(0xE000, 0x15));
        // Records lastPrgOffset 15 * $4000 + $10 from the fixed bank.
        m->cpuRead(0xC010, true);
        // Leaves two collected bits, 1 then 0, in the shift register when the state is saved.
        play({{0x8000, 1}, {0x8000, 0}});
        stateWriter out;
        m->saveState(out);
        return out.data;
    }
    void expectBusyLayout() {
        EXPECT_EQ(prgBankAt(0x8000), 5);
        EXPECT_EQ(prgBankAt(0xC000), 15);
        EXPECT_EQ(chrBankAt(0x0000), 7);
        EXPECT_EQ(chrBankAt(0x1000), 12);
        EXPECT_EQ(map(), horizontalMap);
        EXPECT_EQ(m->cpuRead(0x6000, false), 0);  // PRG RAM disabled by bit 4
    }
    // Returns whether loadState accepted the bytes.
    bool loadInto(const std::vector<uint8_t>& data) {
        stateReader in(data.data(), data.size());
        return m->loadState(in);
    }
};

TEST_F(mapper1StateTest, roundTripRestoresEverything) {
    std::vector<uint8_t> data = busyState();
    // The layout is: the shift value and count, control, mode flags and banks, a 32-bit
    // lastPrgOffset at 13, CHR windows at 17 and 21, and PRG windows at 25 and 29.
    ASSERT_EQ(data.size(), 33u);
    EXPECT_EQ(data[0], 1);     // shiftValue
    EXPECT_EQ(data[1], 2);     // shiftCount
    EXPECT_EQ(data[2], 0x1F);  // control
    EXPECT_EQ(data[12], 5);    // prgBank
    int32_t offset = 15 * 0x4000 + 0x10;
    EXPECT_EQ(data[13] | data[14] << 8 | data[15] << 16 | data[16] << 24, offset);
    EXPECT_EQ(data[25] | data[26] << 8 | data[27] << 16 | data[28] << 24, 5 * 0x4000);

    load(16, 16, 1);  // a new mapper in its power-on state
    ASSERT_TRUE(loadInto(data));
    expectBusyLayout();
    EXPECT_EQ(m->lastPrgOffset, offset);
    // The collected bits carry over: three more complete the value.
    play({{0xE000, 0}, {0xE000, 1}, {0xE000, 0}});
    // The saved 1, 0 plus 0, 1, 0 make binary 01001 = 9. Bit 4 is clear, so PRG RAM reads work
    // again.
    EXPECT_EQ(prgBankAt(0x8000), 9);
    EXPECT_EQ(m->cpuRead(0x6000, false), gCartridge->prgRam[0]);
}

TEST_F(mapper1StateTest, modeFlagsComeFromTheFileNotTheControlRegister) {
    load(16, 16, 1);
    stateWriter powerOn;
    m->saveState(powerOn);
    // Changes control and banks after the save, so only loadState can bring back the power-on
    // layout.
    play(serial(0x8000, 0x1F) + serial(0xE000, 4));
    ASSERT_TRUE(loadInto(powerOn.data));
    // Control 2 alone would mean 32 KB mode; the loaded flags keep the power-on layout.
    EXPECT_EQ(prgBankAt(0x8000), 0);
    EXPECT_EQ(prgBankAt(0xC000), 15);
    EXPECT_EQ(map(), verticalMap);
}

TEST_F(mapper1StateTest, fileWindowsAreCheckedButRecomputed) {
    std::vector<uint8_t> data = busyState();
    data[25] = 0;  // prgWindow0 = bank 0 still lies inside the ROM
    data[26] = 0;
    data[27] = 0;
    // A window inside the ROM is accepted, but the windows are rebuilt from the registers, so the
    // layout matches the saved one.
    ASSERT_TRUE(loadInto(data));
    expectBusyLayout();
}

TEST_F(mapper1StateTest, badPartsAreRejectedWhole) {
    struct row {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    const row rows[] = {
        {"shift count 6", 1, 6},
        {"mode flag 2", 7, 2},
        {"CHR bank 32", 9, 32},
        {"PRG bank 16", 12, 16},
        {"last PRG offset past the ROM", 16, 0x10},
        {"CHR window past the ROM", 20, 0x10},
        {"PRG window past the ROM", 32, 0x01},
    };
    // Each row corrupts one byte of a good save; the load must be refused with the power-on mapper
    // left as it was, not partly loaded.
    std::vector<uint8_t> good = busyState();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load(16, 16, 0);  // power on, horizontal
        std::vector<uint8_t> bad = good;
        // Offsets 16, 20 and 32 are high bytes of 32-bit fields, so 0x10 or 0x01 there puts the
        // value far past the ROM.
        bad[r.offset] = r.value;
        EXPECT_FALSE(loadInto(bad));
        EXPECT_EQ(prgBankAt(0x8000), 0);
        EXPECT_EQ(chrBankAt(0x0000), 0);
        EXPECT_EQ(m->regs.shiftCount, 0);
        EXPECT_EQ(m->lastPrgOffset, -1);
    }
    load(16, 16, 0);
    // A file one byte short is refused too, and control keeps the 3 from the horizontal header.
    good.pop_back();
    EXPECT_FALSE(loadInto(good));
    EXPECT_EQ(m->regs.registers[0], 3);
}

}  // namespace
