/*
 * Tests mapper 4's banking, mirroring, PRG RAM, CHR RAM, scanline IRQ and save state through its
 * public calls, and runs one whole game. The fixture loads an inesBuilder image and reads banks
 * back from the ROM's tag bytes. Bank registers are set by a $8000 bank-select write followed by a
 * $8001 data write. The IRQ tests create a ppu and a cpu, clock the counter by calling
 * fetchPattern with gPpu->scanline set, and watch gCpu->irqLine. The state tests save a busy
 * mapper and edit or corrupt its 77 bytes; the game test checks that a screen split stays on one
 * row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/cpu.h"
#include "core/emulation.h"
#include "core/input.h"
#include "core/mappers/mapper4.h"
#include "core/ppu.h"
#include "core/renderer.h"
#include "core/softwarePicture.h"
#include "tests/support/inesBuilder.h"
#include "tests/support/testRoms.h"

namespace {

// One CPU write, replayed in order by play.
struct write {
    uint16_t address;
    uint8_t value;
};

// Expected name-table maps; with four-screen each entry has its own table.
const std::array<uint8_t, 4> verticalMap{0, 0, 1, 1};
const std::array<uint8_t, 4> horizontalMap{0, 1, 0, 1};
const std::array<uint8_t, 4> fourScreenMap{0, 1, 2, 3};

class mapper4Test : public coreFixture {
protected:
    // Deletes the ppu and cpu that the IRQ and state tests create before the base teardown runs;
    // deleting null does nothing for the other tests.
    void TearDown() override {
        delete gPpu;
        gPpu = nullptr;
        delete gCpu;
        gCpu = nullptr;
        coreFixture::TearDown();
    }
    // Clears m first, so a failed load leaves it null; lowFlags 1 is the vertical header, 2
    // battery RAM and 8 four-screen in the rows below.
    void load(uint8_t prgBanks, uint8_t chrBanks, uint8_t lowFlags = 0) {
        m = nullptr;
        ASSERT_TRUE(loadImage(inesBuilder::forMapper(4, prgBanks, chrBanks, lowFlags)));
        m = dynamic_cast<mapper4*>(gMapper);
        ASSERT_NE(m, nullptr);
    }
    void play(const std::vector<write>& writes) {
        for (const write& w : writes) m->cpuWrite(w.address, w.value);
    }
    // The 8 KB PRG bank and the 1 KB CHR bank a window shows, read through its tags.
    int prgBankAt(uint16_t address) { return (m->cpuRead(address, false) | m->cpuRead(address + 1, false) << 8) / 8; }
    // A CHR tag counts 1 KB banks directly, since each CHR window is 1 KB; prgBankAt divides by 8
    // for an 8 KB bank.
    int chrBankAt(uint16_t address) { return m->ppuRead(address) | m->ppuRead(address + 1) << 8; }
    // The banks at $8000, $A000, $C000 and $E000, in that order.
    std::array<int, 4> prgBanks() {
        return {prgBankAt(0x8000), prgBankAt(0xA000), prgBankAt(0xC000), prgBankAt(0xE000)};
    }
    // The banks of the eight 1 KB CHR windows from $0000 to $1C00.
    std::array<int, 8> chrBanks() {
        std::array<int, 8> out;
        for (int i = 0; i < 8; ++i) out[i] = chrBankAt(static_cast<uint16_t>(i * 0x400));
        return out;
    }
    std::array<uint8_t, 4> map() const {
        std::array<uint8_t, 4> out;
        std::memcpy(out.data(), gSysMemory->nametableMap, 4);
        return out;
    }

    mapper4* m = nullptr;
};

TEST_F(mapper4Test, bankWritesSelectWindows) {
    struct row {
        const char* name;
        uint8_t prgBanks, chrBanks;
        std::vector<write> writes;
        std::array<int, 4> prg;
        std::array<int, 8> chr;
    };
    // With 16 PRG units there are 32 banks of 8 KB, so power-on fixes 30 and 31. PRG mode bit $40
    // puts 30 at $8000 and R6 at $C000. R0 and R1 pick 2 KB pairs, so $21 shows $20 and $21. CHR
    // invert $80 moves R0's pair to $1000 and R2–R5 to $0000. $9FFE, $9FFF and $BFFE mask with
    // $E001 to $8000, $8001 and $A000.
    const std::vector<row> rows = {
        {"power on", 16, 32, {}, {0, 1, 30, 31}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"R6 and R7", 16, 32, {{0x8000, 6}, {0x8001, 9}, {0x8000, 7}, {0x8001, 12}},
         {9, 12, 30, 31}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"PRG mode 1 with R6 = 3", 16, 32, {{0x8000, 0x46}, {0x8001, 3}}, {30, 1, 3, 31}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"2 KB pairs drop bit 0", 16, 32, {{0x8000, 0}, {0x8001, 0x21}, {0x8000, 1}, {0x8001, 0x40}},
         {0, 1, 30, 31}, {0x20, 0x21, 0x40, 0x41, 4, 5, 6, 7}},
        {"1 KB banks R2-R5", 16, 32,
         {{0x8000, 2}, {0x8001, 0x90}, {0x8000, 3}, {0x8001, 0x91}, {0x8000, 4}, {0x8001, 0xF3},
          {0x8000, 5}, {0x8001, 0x07}},
         {0, 1, 30, 31}, {0, 1, 2, 3, 0x90, 0x91, 0xF3, 0x07}},
        {"CHR invert with R0 = 9", 16, 32, {{0x8000, 0x80}, {0x8001, 9}}, {0, 1, 30, 31}, {4, 5, 6, 7, 8, 9, 2, 3}},
        {"bank select keeps modes per write", 16, 32, {{0x8000, 0xC6}, {0x8001, 5}, {0x8000, 0x06}},
         {5, 1, 30, 31}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"registers mirror through the address mask", 16, 32, {{0x9FFE, 6}, {0x9FFF, 4}, {0xBFFE, 0}},
         {4, 1, 30, 31}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"banks masked by the ROM size", 4, 8, {{0x8000, 6}, {0x8001, 0x2D}, {0x8000, 2}, {0x8001, 0xC5}},
         {5, 1, 6, 7}, {0, 1, 2, 3, 5, 5, 6, 7}},
        // 6 PRG and 24 CHR banks: masks 7 and 31, then the bank wraps inside the ROM.
        {"non-power-of-two ROM stays inside", 3, 3, {{0x8000, 6}, {0x8001, 0xFF}, {0x8000, 2}, {0x8001, 0xFF}},
         {1, 1, 4, 5}, {0, 1, 2, 3, 7, 5, 6, 7}},
        {"every bank of a non-power-of-two ROM is reached", 3, 3,
         {{0x8000, 6}, {0x8001, 5}, {0x8000, 7}, {0x8001, 4}, {0x8000, 2}, {0x8001, 23}, {0x8000, 3}, {0x8001, 17}},
         {5, 4, 4, 5}, {0, 1, 2, 3, 23, 17, 6, 7}},
    };
    // With 4 PRG units there are 8 banks, so $2D & 7 = 5; with 64 CHR banks, $C5 & 63 = 5. With 6
    // and 24 banks, $FF masks to 7 and 31, which wrap back to 1 and 7. Numbers already in range,
    // such as 23, stay as written.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load(r.prgBanks, r.chrBanks);
        play(r.writes);
        EXPECT_EQ(prgBanks(), r.prg);
        // $9C00 and $FC00 check that a bank fills its whole 8 KB window.
        EXPECT_EQ(prgBankAt(0x9C00), r.prg[0]);
        EXPECT_EQ(prgBankAt(0xFC00), r.prg[3]);
        EXPECT_EQ(chrBanks(), r.chr);
    }
}

TEST_F(mapper4Test, mirroringFollowsA000AndTheCartridgeFlag) {
    struct row {
        const char* name;
        uint8_t lowFlags;
        std::vector<write> writes;
        std::array<uint8_t, 4> mirroring;
        bool verticalFlag;
    };
    // Only bit 0 of $A000 counts, and setting it means horizontal. gCartridge->verticalMirroring
    // follows the resulting map and stays false under four-screen.
    const std::vector<row> rows = {
        {"vertical header", 1, {}, verticalMap, true},
        {"horizontal header", 0, {}, horizontalMap, false},
        {"bit 0 set: horizontal", 1, {{0xA000, 1}}, horizontalMap, false},
        {"bit 0 clear: vertical", 0, {{0xA000, 0xFE}}, verticalMap, true},
        {"$A001 is not the mirroring register", 0, {{0xA001, 0}}, horizontalMap, false},
        {"four-screen ignores $A000", 8, {{0xA000, 1}, {0xA000, 0}}, fourScreenMap, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load(2, 1, r.lowFlags);
        play(r.writes);
        EXPECT_EQ(map(), r.mirroring);
        EXPECT_EQ(gCartridge->verticalMirroring, r.verticalFlag);
    }
}

// With the battery flag, $6000–$7FFF holds RAM that sets prgRamDirty on a write, and $4020 below
// it reads 0. Adding four-screen removes that RAM: the write does not reach prgRam, reads give 0,
// and nothing is marked dirty.
TEST_F(mapper4Test, prgRamIsAbsentOnFourScreenCartridges) {
    load(2, 1, 2);  // battery
    m->cpuWrite(0x7FFF, 0x3C);
    EXPECT_EQ(m->cpuRead(0x7FFF, false), 0x3C);
    EXPECT_TRUE(gCartridge->prgRamDirty);
    EXPECT_EQ(m->cpuRead(0x4020, false), 0);

    load(2, 1, 8 | 2);
    gCartridge->prgRam[0x1FFF] = 0x3C;
    m->cpuWrite(0x7FFF, 0x11);
    EXPECT_EQ(m->cpuRead(0x7FFF, false), 0);
    EXPECT_EQ(gCartridge->prgRam[0x1FFF], 0x3C);
    EXPECT_FALSE(gCartridge->prgRamDirty);
}

TEST_F(mapper4Test, patternFetchesUseOneKilobyteWindows) {
    inesBuilder image = inesBuilder::forMapper(4, 2, 4);
    for (uint32_t i = 0; i < image.chr.size(); ++i) image.chr[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(loadImage(image));
    m = dynamic_cast<mapper4*>(gMapper);
    ASSERT_NE(m, nullptr);
    play({{0x8000, 2}, {0x8001, 20}, {0x8000, 0}, {0x8001, 10}});  // $1000 = bank 20, $0000 = 10

    struct row {
        uint16_t address;
        uint8_t row;
        bool low;
        uint32_t offset;  // in CHR ROM
    };
    // Offsets add the row plus 8 when bit 3 of the row is set, and 8 for the high plane. So $3E0 +
    // 30 + 8 gives $406, which wraps to $006 of bank 20. $0400 shows bank 11, the second half of
    // R0's pair 10 and 11.
    const row rows[] = {
        {0x0120, 9, true, 10 * 0x400 + 0x131},
        {0x0120, 9, false, 10 * 0x400 + 0x139},
        {0x13F0, 2, false, 20 * 0x400 + 0x3FA},
        {0x13E0, 30, true, 20 * 0x400 + 0x006},  // the row wraps inside its 1 KB window
        {0x0400, 0, true, 11 * 0x400},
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

TEST_F(mapper4Test, chrRamIsUnbankedAndRecordsTheDataSource) {
    load(4, 0);
    // $86 selects R6 with CHR invert set; PRG mode 0 keeps R6 = 3 at $8000. R2 = 9 and the invert
    // do not move CHR RAM, so the writes below land at their plain addresses.
    play({{0x8000, 0x86}, {0x8001, 3}, {0x8000, 2}, {0x8001, 9}});
    m->cpuRead(0x8010, true);  // R6 = 3 at $8000
    m->ppuWrite(0x0010, 0x5A);
    EXPECT_EQ(m->ppuRead(0x0010), 0x5A);
    // The data read at $8010 is recorded as the source of tile 1: (3 * $2000 + $10) >> 4.
    EXPECT_EQ(gCartridge->chrRamTileSource[1], static_cast<int32_t>((3 * 0x2000 + 0x10) >> 4));
    m->cpuRead(0xE020, true);  // the fixed last bank
    m->ppuWrite(0x1FF0, 0x11);
    EXPECT_EQ(gCartridge->chrRam[0x1FF0], 0x11);
    EXPECT_EQ(gCartridge->chrRamTileSource[0x1FF], static_cast<int32_t>((7 * 0x2000 + 0x20) >> 4));

    uint8_t pattern = 0;
    int32_t tileId = 0, chrAddress = 0;
    // Here tileId is $1FF, the CHR RAM address shifted down by 4, not the recorded source, and
    // chrAddress is set to $1FF0.
    m->fetchPattern(0x1FF0, 0, true, pattern, tileId, chrAddress);
    EXPECT_EQ(pattern, 0x11);
    EXPECT_EQ(tileId, 0x1FF);
    EXPECT_EQ(chrAddress, 0x1FF0);
}

// The scanline counter, clocked by fetches at a PPU position the test sets.
class mapper4IrqTest : public mapper4Test {
protected:
    // Every IRQ test gets a ppu with rendering on and a cpu whose irqLine it can watch; TearDown
    // deletes both.
    void SetUp() override {
        mapper4Test::SetUp();
        gPpu = new ppu();
        gCpu = new cpu();
        gPpu->renderingOn = 1;
        load(4, 4);
    }
    // One line of fetches as the PPU makes them with sprites in the $1000 table:
    // background from $0000, then eight sprite fetches with A12 set.
    void renderLine(uint16_t line) {
        gPpu->scanline = line;
        uint8_t pattern;
        int32_t tileId, chrAddress;
        // Background fetches from $0100 to $0130 keep A12 low.
        for (int i = 0; i < 4; ++i) m->fetchPattern(static_cast<uint16_t>(0x0100 + i * 16), 3, true, pattern, tileId, chrAddress);
        // Eight fetches at $1FF0 alternate planes through i & 1, yet each line still clocks the
        // counter only once.
        for (int i = 0; i < 8; ++i) m->fetchPattern(static_cast<uint16_t>(0x1FF0), 0, i & 1, pattern, tileId, chrAddress);
    }
    // Lines rendered until the CPU's IRQ line rises; -1 if it stays low.
    int linesToIrq(int limit) {
        // Lines wrap at 262 so the scanline changes on every call; the return is the number of
        // lines rendered.
        for (int n = 1; n <= limit; ++n) {
            renderLine(static_cast<uint16_t>(n % 262));
            if (gCpu->irqLine) return n;
        }
        return -1;
    }
};

TEST_F(mapper4IrqTest, latchReloadsThenCountsDownToTheIrq) {
    // $C000 sets the latch, $C001 makes the next clock reload, and $E001 enables the IRQ.
    play({{0xC000, 10}, {0xC001, 0}, {0xE001, 0}});
    renderLine(0);
    EXPECT_EQ(m->regs.irqCounter, 10);  // the first clocked line only reloads
    EXPECT_EQ(gCpu->irqLine, 0);
    EXPECT_EQ(linesToIrq(20), 10);
    EXPECT_EQ(m->regs.irqPending, 1);

    // The line stays requested by every fetch until $E000 acknowledges.
    gCpu->irqLine = 0;
    uint8_t pattern;
    int32_t tileId, chrAddress;
    m->fetchPattern(0x0000, 0, true, pattern, tileId, chrAddress);
    EXPECT_EQ(gCpu->irqLine, 1);
    // $E000 clears the pending request and disables the IRQ, so irqPending stays 0 from here on.
    m->cpuWrite(0xE000, 0);
    gCpu->irqLine = 0;
    EXPECT_EQ(linesToIrq(40), -1);  // and the counter runs on without raising it
    EXPECT_EQ(m->regs.irqPending, 0);
}

TEST_F(mapper4IrqTest, reenablingRaisesTheIrqEveryLatchPlusOneLines) {
    play({{0xC000, 3}, {0xC001, 0}, {0xE001, 0}});
    // With latch 3, one line reloads and three more count 3 to 0: latch + 1 lines in all.
    EXPECT_EQ(linesToIrq(10), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // $E000 then $E001 acknowledges and re-enables without a $C001, yet the counter at 0 still
        // reloads on its next clock.
        play({{0xE000, 0}, {0xE001, 0}});
        gCpu->irqLine = 0;
        EXPECT_EQ(linesToIrq(10), 4);  // reload from 0, then three decrements
    }
}

// The PPU may run this far behind the CPU: never up to the fetch that raises the IRQ.
TEST_F(mapper4IrqTest, quietDotsEndBeforeTheLineThatRaisesTheIrq) {
    for (uint8_t latch : {1, 2, 3, 10, 255}) {
        SCOPED_TRACE(static_cast<int>(latch));
        // The leading $E000 clears the IRQ that the previous latch left pending.
        play({{0xE000, 0}, {0xC000, latch}, {0xC001, 0}, {0xE001, 0}});
        gCpu->irqLine = 0;
        std::vector<uint32_t> quiet;
        for (int line = 0; line < 300 && !gCpu->irqLine; ++line) {
            quiet.push_back(m->quietFetchDots());
            // Lines wrap at 240, so every rendered line is a visible one.
            renderLine(static_cast<uint16_t>(line % 240));
        }
        ASSERT_TRUE(gCpu->irqLine);
        // Before line j the IRQ is quiet.size() - 1 - j line starts away.
        for (size_t j = 0; j < quiet.size(); ++j) EXPECT_LE(quiet[j], (quiet.size() - 1 - j) * 341u);
        EXPECT_EQ(m->quietFetchDots(), 0u);  // pending: the PPU keeps pace
    }
    play({{0xE000, 0}});
    EXPECT_EQ(m->quietFetchDots(), UINT32_MAX);  // disabled
    play({{0xC000, 0}, {0xC001, 0}, {0xE001, 0}});
    EXPECT_EQ(m->quietFetchDots(), UINT32_MAX);  // latch 0 never raises it
}

TEST_F(mapper4IrqTest, latchZeroNeverRaises) {
    play({{0xC000, 0}, {0xC001, 0}, {0xE001, 0}});
    // 600 lines cover more than two 262-line frames.
    EXPECT_EQ(linesToIrq(600), -1);
    EXPECT_EQ(m->regs.irqPending, 0);
}

TEST_F(mapper4IrqTest, disabledCounterCountsWithoutRequesting) {
    play({{0xC000, 2}, {0xC001, 0}});
    EXPECT_EQ(linesToIrq(10), -1);
    EXPECT_EQ(m->regs.irqPending, 0);
}

TEST_F(mapper4IrqTest, onlyOneClockPerLineUnlessE001Rearms) {
    play({{0xC000, 5}, {0xC001, 0}, {0xE001, 0}});
    // The first line reloads 0 to the latch value 5. The second call is on the same scanline, so
    // it does not clock.
    renderLine(7);
    renderLine(7);
    EXPECT_EQ(m->regs.irqCounter, 5);
    uint8_t pattern;
    int32_t tileId, chrAddress;
    // A fetch with A12 clear does not clock either.
    m->fetchPattern(0x0FF0, 0, true, pattern, tileId, chrAddress);  // A12 clear
    EXPECT_EQ(m->regs.irqCounter, 5);
    // $E001 lets the next A12-high fetch clock again on the same scanline, taking 5 to 4.
    m->cpuWrite(0xE001, 0);
    m->fetchPattern(0x1000, 0, true, pattern, tileId, chrAddress);
    EXPECT_EQ(m->regs.irqCounter, 4);  // a second clock on line 7
}

TEST_F(mapper4IrqTest, renderingOffStopsTheCounter) {
    play({{0xC000, 2}, {0xC001, 0}, {0xE001, 0}});
    renderLine(0);
    gPpu->renderingOn = 0;
    EXPECT_EQ(linesToIrq(20), -1);
    EXPECT_EQ(m->regs.irqCounter, 2);
    gPpu->renderingOn = 1;
    EXPECT_EQ(linesToIrq(20), 2);
}

TEST_F(mapper4IrqTest, interruptFlagHoldsTheLineLow) {
    play({{0xC000, 1}, {0xC001, 0}, {0xE001, 0}});
    gCpu->flagI = 1;
    // While flagI is set, irqLine stays low but irqPending still records the request; the first
    // fetch after flagI clears raises the line.
    EXPECT_EQ(linesToIrq(5), -1);
    EXPECT_EQ(m->regs.irqPending, 1);
    gCpu->flagI = 0;
    uint8_t pattern;
    int32_t tileId, chrAddress;
    m->fetchPattern(0x0000, 0, true, pattern, tileId, chrAddress);
    EXPECT_EQ(gCpu->irqLine, 1);
}

TEST_F(mapper4IrqTest, noCpuNoPpuIsHarmless) {
    play({{0xC000, 1}, {0xC001, 0}, {0xE001, 0}});
    delete gCpu;
    gCpu = nullptr;
    renderLine(0);
    renderLine(1);
    EXPECT_EQ(m->regs.irqPending, 1);
    delete gPpu;
    gPpu = nullptr;
    uint8_t pattern;
    int32_t tileId, chrAddress;
    // With no ppu this A12-high fetch does not clock; a clock would have reloaded the zero counter
    // to 1.
    m->fetchPattern(0x1000, 0, true, pattern, tileId, chrAddress);
    EXPECT_EQ(m->regs.irqCounter, 0);
}

class mapper4StateTest : public mapper4Test {
protected:
    std::vector<uint8_t> busyState() {
        load(16, 32, 1);
        // Gives the counter a scanline to clock on; TearDown deletes this ppu.
        gPpu = new ppu();
        gPpu->renderingOn = 1;
        gPpu->scanline = 100;
        // $47 puts R7 = 13 at $A000 in PRG mode 1, and $C6 adds CHR invert with R6 = 9. Then R2 =
        // $77 and R0 = $31 (the pair $30 and $31) are set, latch 40 is loaded with reload and
        // enable, and $A000 = 1 makes the mirroring horizontal.
        play({{0x8000, 0x47}, {0x8001, 13}, {0x8000, 0xC6}, {0x8001, 9}, {0x8000, 0xC2}, {0x8001, 0x77},
              {0x8000, 0xC0}, {0x8001, 0x31}, {0xC000, 40}, {0xC001, 0}, {0xE001, 0}, {0xA000, 1}});
        uint8_t pattern;
        int32_t tileId, chrAddress;
        m->fetchPattern(0x1000, 0, true, pattern, tileId, chrAddress);
        m->fetchPattern(0x1000, 0, true, pattern, tileId, chrAddress);
        gPpu->scanline = 101;
        m->fetchPattern(0x1000, 0, true, pattern, tileId, chrAddress);
        // A data read in R7's bank records 13 * $2000 + $10.
        m->cpuRead(0xA010, true);
        stateWriter out;
        m->saveState(out);
        return out.data;
    }
    void expectBusyLayout() {
        EXPECT_EQ(prgBanks(), (std::array<int, 4>{30, 13, 9, 31}));
        EXPECT_EQ(chrBanks(), (std::array<int, 8>{0x77, 5, 6, 7, 0x30, 0x31, 2, 3}));
        EXPECT_EQ(m->regs.irqCounter, 39);
        EXPECT_EQ(m->regs.lastScanline, 101);
        EXPECT_EQ(m->regs.irqEnabled, 1);
        EXPECT_EQ(m->regs.bankSelect, 0);
    }
    bool loadInto(const std::vector<uint8_t>& data) {
        stateReader in(data.data(), data.size());
        return m->loadState(in);
    }
};

TEST_F(mapper4StateTest, roundTripRestoresEverything) {
    std::vector<uint8_t> data = busyState();
    // The layout is: three 16-bit masks, chrInvert at 6, bankSelect at 8, R0–R7 from 9,
    // lastPrgOffset at 17, irqLatch at 22 and irqPending at 24, and a 32-bit lastScanline at 25.
    // Eight CHR windows follow from 29 and four PRG windows from 61, four bytes each. The masks
    // 255 and 31 are one less than the 256 CHR and 32 PRG banks.
    ASSERT_EQ(data.size(), 77u);
    EXPECT_EQ(data[0] | data[1] << 8, 0xE001);  // registerMask
    EXPECT_EQ(data[2] | data[3] << 8, 255);     // chrMask
    EXPECT_EQ(data[4] | data[5] << 8, 31);      // prgMask
    EXPECT_EQ(data[6], 1);                      // chrInvert
    EXPECT_EQ(data[9 + 6], 9);                  // R6
    EXPECT_EQ(data[17] | data[18] << 8 | data[19] << 16, 13 * 0x2000 + 0x10);
    EXPECT_EQ(data[22], 40);                    // irqLatch
    EXPECT_EQ(data[25], 101);                   // lastScanline
    EXPECT_EQ(data[29] | data[30] << 8 | data[31] << 16, 0x77 * 0x400);
    EXPECT_EQ(data[61] | data[62] << 8 | data[63] << 16, 30 * 0x2000);

    load(16, 32, 1);  // a new mapper in its power-on state
    std::memcpy(gSysMemory->nametableMap, horizontalMap.data(), 4);  // as the memory part left it
    ASSERT_TRUE(loadInto(data));
    expectBusyLayout();
    EXPECT_EQ(m->lastPrgOffset, 13 * 0x2000 + 0x10);
    // The mirroring comes from the name-table map in place at load time, and verticalMirroring is
    // set to match it.
    EXPECT_EQ(map(), horizontalMap);
    EXPECT_FALSE(gCartridge->verticalMirroring);
}

TEST_F(mapper4StateTest, restoredNameTableMapDecidesTheMirroring) {
    struct row {
        const char* name;
        uint8_t lowFlags;
        uint8_t lastWrite;  // the game's last $A000 value before the load
        std::array<uint8_t, 4> restoredMap;
        std::array<uint8_t, 4> mirroring;
        bool verticalFlag;
    };
    // Each row saves at power on, writes the opposite $A000 setting, and puts restoredMap in place
    // before loading. The result follows restoredMap, except that a map neither vertical nor
    // horizontal becomes vertical and four-screen ignores the map.
    const row rows[] = {
        {"saved vertical, then horizontal", 0, 1, verticalMap, verticalMap, true},
        {"saved horizontal, then vertical", 1, 0, horizontalMap, horizontalMap, false},
        {"a map this chip cannot make", 0, 0, {1, 1, 1, 1}, verticalMap, true},
        {"four-screen stays four-screen", 8, 0, verticalMap, fourScreenMap, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load(2, 1, r.lowFlags);
        stateWriter out;
        m->saveState(out);
        m->cpuWrite(0xA000, r.lastWrite);
        std::memcpy(gSysMemory->nametableMap, r.restoredMap.data(), 4);
        ASSERT_TRUE(loadInto(out.data));
        EXPECT_EQ(map(), r.mirroring);
        EXPECT_EQ(gCartridge->verticalMirroring, r.verticalFlag);
    }
}

TEST_F(mapper4StateTest, masksComeFromTheCartridgeAndWindowsFromTheRegisters) {
    std::vector<uint8_t> data = busyState();
    for (int i = 0; i < 6; ++i) data[i] = 0x01;  // masks of another cartridge
    for (int i = 29; i < 77; ++i) data[i] = 0;   // every window at the start of its ROM
    std::memcpy(gSysMemory->nametableMap, horizontalMap.data(), 4);
    ASSERT_TRUE(loadInto(data));
    // The masks are the loaded cartridge's, whatever the file holds.
    EXPECT_EQ(m->registerMask, 0xE001);
    EXPECT_EQ(m->chrMask, 255);
    EXPECT_EQ(m->prgMask, 31);
    // The zeroed windows are rebuilt from the saved registers, so the layout is unchanged.
    expectBusyLayout();
}

TEST_F(mapper4StateTest, badPartsAreRejectedWhole) {
    struct row {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    // Offsets 20, 60 and 75 fall in the high bytes of lastPrgOffset, the last CHR window and the
    // last PRG window; 0x04 at 75 adds $40000, the size of this PRG ROM. Bytes 26 and 28 of
    // lastScanline give 101 + 256 = 357, or a negative value.
    const row rows[] = {
        {"CHR invert 2", 6, 2},
        {"bank select 8", 8, 8},
        {"last PRG offset past the ROM", 20, 0x01},
        {"IRQ pending 3", 24, 3},
        {"last scanline 357", 26, 1},
        {"last scanline negative", 28, 0x80},
        {"CHR window past the ROM", 60, 0x10},
        {"PRG window past the ROM", 75, 0x04},
    };
    std::vector<uint8_t> good = busyState();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load(16, 32, 0);
        std::vector<uint8_t> bad = good;
        bad[r.offset] = r.value;
        EXPECT_FALSE(loadInto(bad));
        // A refused file leaves the power-on mapper: fixed banks, latch 0, no recorded offset and
        // the horizontal header's map.
        EXPECT_EQ(prgBanks(), (std::array<int, 4>{0, 1, 30, 31}));
        EXPECT_EQ(m->regs.irqLatch, 0);
        EXPECT_EQ(m->lastPrgOffset, -1);
        EXPECT_EQ(map(), horizontalMap);
    }
    load(16, 32, 0);
    // A file one byte short is refused as well.
    good.pop_back();
    EXPECT_FALSE(loadInto(good));
    EXPECT_EQ(m->regs.irqLatch, 0);
}

// A whole game on the emulation pass, drawn by the software picture.
class mapper4GameTest : public coreFixture {
protected:
    // Destroys game objects only when gCpu exists, since a test that stops before
    // createGameObjects leaves it null. It then clears gRenderer and gInput, which point at this
    // fixture's members.
    void TearDown() override {
        if (gCpu) destroyGameObjects();
        gRenderer = nullptr;
        gInput = nullptr;
        coreFixture::TearDown();
    }
    input pads;
    softwarePicture picture;
};

// A game that splits its screen with the scanline IRQ: the split must sit on the
// same line in every frame, or the picture would shake.
TEST_F(mapper4GameTest, helloMmc3SplitSitsOnAStableLine) {
    const std::string path = testRomPath("homebrew/hello_mmc3/hello_mmc3.nes");
    REQUIRE_TEST_ROM(path);
    gCartridge->loadRom(path);
    ASSERT_TRUE(gCartridge->loaded);
    // The input and renderer are fixture members, so they outlive the game objects until TearDown
    // clears these pointers.
    gInput = &pads;
    gRenderer = &picture;
    createGameObjects();
    resetGameObjects();

    constexpr int w = softwarePicture::width, h = softwarePicture::height;
    constexpr int textColumns = 150;  // the left part holds the text; the right part animates
    std::vector<uint32_t> pixels(w * h), firstFrame;
    int firstRepeat = -1;
    // Steps the CPU until 130 frames have completed; only frames 120 through 130 are checked.
    for (int frame = 0; frame < 130;) {
        cpuStep();
        if (gPpu->frameComplete) {
            ++frame;
            if (frame >= 120) {
                picture.compose(pixels.data());
                // Rows compare by where their text is, not by its colours: the game
                // emphasises the part below the split.
                auto sameRows = [&](int a, int b) {
                    // A pixel counts as ink when it differs from its row's first pixel. Two rows
                    // match when ink falls in the same columns among the first 150.
                    for (int x = 0; x < textColumns; ++x)
                        if ((pixels[a * w + x] != pixels[a * w]) != (pixels[b * w + x] != pixels[b * w])) return false;
                    return true;
                };
                int top = 0;  // first row that differs from row 0: the first text line
                while (top < h / 2 && sameRows(top, 0)) ++top;
                // Below the split the text starts over: the first rows that repeat the top line.
                int repeat = top + 8;
                while (repeat + 8 < h && !(sameRows(repeat, top) && sameRows(repeat + 4, top + 4))) ++repeat;
                SCOPED_TRACE(frame);
                ASSERT_LT(top, h / 2);
                ASSERT_LT(repeat + 8, h) << "no split";
                // The first checked frame sets the reference split row and the reference pixels.
                if (firstFrame.empty()) {
                    firstFrame.assign(pixels.begin(), pixels.end());
                    firstRepeat = repeat;
                }
                // Every later frame must find the split on the same row and keep the text columns
                // the same, pixel for pixel.
                EXPECT_EQ(repeat, firstRepeat);
                for (int y = 0; y < h; ++y)
                    ASSERT_TRUE(std::equal(&pixels[y * w], &pixels[y * w + textColumns], &firstFrame[y * w]))
                        << "row " << y << " changed";
            }
            frameEnd();
        }
        irqStep();
    }
}

}  // namespace
