/*
 * Exercises the mapper16 board in its 16, 159 and 153 forms, using images from inesBuilder whose
 * tag bytes let a two-byte read tell which 1 KB block a window shows. Register writes pick the CHR
 * and PRG windows and the nametable map. Register 13 drives a two-wire EEPROM bit by bit; its
 * bytes land in PRG RAM and are read back through bit 4 of $6000. An IRQ counter runs down on the
 * cycle counts passed to cpuClock and frameEnd. The state tests check the saved byte layout at
 * chosen offsets, a round trip into a fresh object, and that a rejected load leaves the mapper
 * unchanged.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "core/mappers/mapper16.h"
#include "tests/support/inesBuilder.h"

namespace {

// One register write: a CPU address and the value written there.
struct write {
    uint16_t address;
    uint8_t value;
};

// Four entries, one per logical nametable, naming the screen each shows. They are compared against
// gSysMemory->nametableMap.
const std::array<uint8_t, 4> verticalMap{0, 0, 1, 1};
const std::array<uint8_t, 4> horizontalMap{0, 1, 0, 1};
const std::array<uint8_t, 4> screenAMap{0, 0, 0, 0};
const std::array<uint8_t, 4> screenBMap{1, 1, 1, 1};

// One step of a two-wire EEPROM transaction as the game drives it.
struct busOp {
    // start and stop are the bus conditions. send and receive move one byte plus the acknowledge
    // bit, and lowClock is a lone clock with the data line low.
    enum kind { start, send, receive, lowClock, stop } k;
    uint8_t value = 0;      // byte sent, or byte expected back
    // Order of the eight bits on the wire. The address-in-first-byte EEPROM type is driven least
    // significant bit first.
    bool lsbFirst = false;
};

busOp startOp() { return {busOp::start}; }
busOp stopOp() { return {busOp::stop}; }
busOp lowClockOp() { return {busOp::lowClock}; }
busOp sendOp(uint8_t v, bool lsbFirst = false) { return {busOp::send, v, lsbFirst}; }
busOp receiveOp(uint8_t v, bool lsbFirst = false) { return {busOp::receive, v, lsbFirst}; }

class mapper16Test : public coreFixture {
protected:
    void TearDown() override {
        gCpu = nullptr;
        coreFixture::TearDown();
    }
    // The file name also names the battery file (game.nes gives game.sav), so rows that must not
    // share EEPROM bytes pass different names.
    mapper16& load(uint8_t number, uint8_t prgBanks = 16, uint8_t chrBanks = 16, uint8_t lowFlags = 0,
                   const std::string& file = "game.nes") {
        EXPECT_TRUE(loadImage(inesBuilder::forMapper(number, prgBanks, chrBanks, lowFlags), file));
        m = dynamic_cast<mapper16*>(gMapper);
        EXPECT_NE(m, nullptr);
        return *m;
    }
    void play(const std::vector<write>& writes) {
        for (const write& w : writes) m->cpuWrite(w.address, w.value);
    }
    // The little-endian pair at the address is the 1 KB block number tagged there, e.g. 48 for the
    // fourth 16 KB bank (3 × 16).
    int prgBlockAt(uint16_t address) {
        return m->cpuRead(address, false) | m->cpuRead(static_cast<uint16_t>(address + 1), false) << 8;
    }
    // The same tag read through PPU space gives the 1 KB CHR bank that the window shows.
    int chrBankAt(uint16_t address) {
        return m->ppuRead(address) | m->ppuRead(static_cast<uint16_t>(address + 1)) << 8;
    }
    std::array<uint8_t, 4> map() const {
        std::array<uint8_t, 4> out;
        std::memcpy(out.data(), gSysMemory->nametableMap, 4);
        return out;
    }
    std::vector<uint8_t> save() {
        stateWriter w;
        m->saveState(w);
        return w.data;
    }

    // Register 13: bit 5 the clock line, bit 6 the data line. Data changes
    // only while the clock is low, except for start and stop.
    void line(uint8_t value) { m->cpuWrite(0x800D, value); }
    // The data line is set while the clock is low and then the clock pulses high and low, so a bit
    // is never mistaken for a start or stop.
    void clockBit(bool bit) {
        uint8_t d = bit ? 0x40 : 0x00;
        line(d);
        line(d | 0x20);
        line(d);
    }
    void run(const std::vector<busOp>& ops) {
        for (const busOp& op : ops) {
            switch (op.k) {
            // The data line falls while the clock is high, which is the start condition. Both
            // lines end low, ready for the first bit.
            case busOp::start:
                line(0x40);
                line(0x60);
                line(0x20);
                line(0x00);
                break;
            case busOp::send:
                for (int i = 0; i < 8; ++i) clockBit((op.value >> (op.lsbFirst ? i : 7 - i)) & 1);
                clockBit(true);  // the chip's acknowledge
                break;
            // For each bit the data line is set high with the clock low and bit 4 of $6000 is
            // sampled. The clock is then pulsed to move to the next bit.
            case busOp::receive: {
                uint8_t got = 0;
                for (int i = 0; i < 8; ++i) {
                    line(0x40);
                    if (m->cpuRead(0x6000, false) & 0x10) got |= static_cast<uint8_t>(1 << (op.lsbFirst ? i : 7 - i));
                    line(0x60);
                    line(0x40);
                }
                clockBit(false);  // the game's acknowledge
                EXPECT_EQ(got, op.value);
                break;
            }
            case busOp::lowClock:
                clockBit(false);
                break;
            // The data line rises while the clock is high, which is the stop condition.
            case busOp::stop:
                line(0x00);
                line(0x20);
                line(0x60);
                break;
            }
        }
    }

    mapper16* m = nullptr;
};

TEST_F(mapper16Test, registerWritesSelectWindowsAndMirroring) {
    struct row {
        const char* name;
        uint8_t number, prgBanks, chrBanks;
        std::vector<write> writes;
        int prg8000, prgC000;  // 1 KB blocks
        std::vector<int> chr;  // 1 KB bank of each window; empty with CHR RAM
        std::array<uint8_t, 4> mirroring;
    };
    const std::vector<int> chr0 = {0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<int> chr5 = {0, 0, 0, 0, 0, 9, 0, 0};
    // Only the low four bits of the address pick the register, so $6005, $8005 and $FFF5 all reach
    // register 5, while on 153 $6008 goes to PRG RAM instead. 255 in a CHR register, over 128
    // banks of 1 KB, lands on 127. On 153 with 32 banks, inner bank $13 acts as 3 (block 48), and
    // the outer bit from register 0 or 3 adds 16 banks: (16 + 3) × 16 = 304, and (16 + 15) × 16 =
    // 496 at $C000.
    const std::vector<row> rows = {
        {"power on", 16, 16, 16, {}, 0, 240, chr0, verticalMap},
        {"$6005 sets CHR bank 5", 16, 16, 16, {{0x6005, 9}}, 0, 240, chr5, verticalMap},
        {"$8005 sets CHR bank 5", 159, 16, 16, {{0x8005, 9}}, 0, 240, chr5, verticalMap},
        {"$FFF5 sets CHR bank 5", 16, 16, 16, {{0xFFF5, 9}}, 0, 240, chr5, verticalMap},
        {"eight CHR banks", 16, 16, 16,
         {{0x8000, 7}, {0x8001, 6}, {0x8002, 5}, {0x8003, 4}, {0x8004, 3}, {0x8005, 2}, {0x8006, 1}, {0x8007, 127}},
         0, 240, {7, 6, 5, 4, 3, 2, 1, 127}, verticalMap},
        {"CHR bank past the ROM stays inside", 16, 16, 16, {{0x8002, 0xFF}}, 0, 240, {0, 0, 127, 0, 0, 0, 0, 0},
         verticalMap},
        {"PRG bank at $8000, last bank fixed", 16, 16, 16, {{0x8008, 3}}, 48, 240, chr0, verticalMap},
        {"PRG bank through $6008", 16, 16, 16, {{0x6008, 3}}, 48, 240, chr0, verticalMap},
        {"mirroring 1: horizontal", 16, 16, 16, {{0x8009, 1}}, 0, 240, chr0, horizontalMap},
        {"mirroring 2: one-screen A", 16, 16, 16, {{0x8009, 2}}, 0, 240, chr0, screenAMap},
        {"mirroring 7: one-screen B", 159, 16, 16, {{0x6009, 7}}, 0, 240, chr0, screenBMap},
        {"mirroring 4: vertical", 16, 16, 16, {{0x8009, 1}, {0x8009, 4}}, 0, 240, chr0, verticalMap},
        {"153: $6008 is PRG RAM", 153, 32, 0, {{0x6008, 3}}, 0, 240, {}, verticalMap},
        {"153: inner bank", 153, 32, 0, {{0x8008, 0x13}}, 48, 240, {}, verticalMap},
        {"153: outer bank from register 0", 153, 32, 0, {{0x8000, 1}, {0x8008, 3}}, 304, 496, {}, verticalMap},
        {"153: outer bank from register 3", 153, 32, 0, {{0x8003, 1}, {0x8008, 3}}, 304, 496, {}, verticalMap},
        {"153: bit 0 of register 4 is no outer bank", 153, 32, 0, {{0x8004, 1}}, 0, 240, {}, verticalMap},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load(r.number, r.prgBanks, r.chrBanks);
        play(r.writes);
        EXPECT_EQ(prgBlockAt(0x8000), r.prg8000);
        EXPECT_EQ(prgBlockAt(0xC000), r.prgC000);
        // Only the windows the row lists are checked, and CHR RAM rows list none.
        for (size_t i = 0; i < r.chr.size(); ++i) EXPECT_EQ(chrBankAt(static_cast<uint16_t>(i * 0x400)), r.chr[i]) << i;
        // Register 9 value 4 gives back the power-on vertical map, and 7 gives the same one-screen
        // B map that 3 gives in loadStateRejectsBadParts.
        EXPECT_EQ(map(), r.mirroring);
    }
}

TEST_F(mapper16Test, patternFetchesGoThroughOneKilobyteWindows) {
    load(16);
    play({{0x8001, 7}, {0x8002, 8}});
    uint8_t pattern = 0;
    int32_t tileId = 0, chrAddress = -2;
    // Row 9 of tile $41: the next tile, high plane, row 1: byte $0429.
    m->fetchPattern(0x0410, 9, false, pattern, tileId, chrAddress);
    // Byte $0429 lies in window 1, $29 into bank 7. The tile id is that CHR offset shifted right
    // by 4, and chrAddress is left unwritten.
    EXPECT_EQ(pattern, inesTag(7 * 0x400 + 0x29));
    EXPECT_EQ(tileId, (7 * 0x400 + 0x29) >> 4);
    EXPECT_EQ(chrAddress, -2);
    // Window 2 at $0800 shows bank 8, so the tile id comes from 8 × $400 + 3.
    m->fetchPattern(0x0800, 3, true, pattern, tileId, chrAddress);
    EXPECT_EQ(tileId, (8 * 0x400 + 3) >> 4);
    // $2000 is outside the pattern windows and reads 0.
    EXPECT_EQ(m->ppuRead(0x2000), 0);
    // A read with the second argument true records its ROM offset. $C010 falls in the fixed last
    // bank: 15 × $4000 + $10.
    m->cpuRead(0x8010, true);
    EXPECT_EQ(m->lastPrgOffset, 0x10);
    m->cpuRead(0xC010, true);
    EXPECT_EQ(m->lastPrgOffset, 15 * 0x4000 + 0x10);
}

TEST_F(mapper16Test, board153KeepsBatteryRamAndHasNoEeprom) {
    // Low flags $02 set the battery bit, and zero CHR banks give CHR RAM.
    load(153, 32, 0, 0x02);
    m->cpuWrite(0x6010, 0x77);
    EXPECT_EQ(gCartridge->prgRam[0x10], 0x77);
    EXPECT_EQ(m->cpuRead(0x6010, false), 0x77);
    EXPECT_TRUE(gCartridge->prgRamDirty);
    gCartridge->prgRamDirty = false;
    // A full EEPROM write on this board reaches neither PRG RAM nor the dirty flag, and the chip
    // stays idle.
    run({startOp(), sendOp(0xA0), sendOp(0x20), sendOp(0x99), stopOp()});
    EXPECT_EQ(gCartridge->prgRam[0x20], 0);
    EXPECT_FALSE(gCartridge->prgRamDirty);
    EXPECT_EQ(m->state.eeprom.eepromState, serialEeprom::idle);
    // CHR RAM is unbanked on this board.
    m->ppuWrite(0x1234, 0x5A);
    EXPECT_EQ(m->ppuRead(0x1234), 0x5A);
}

TEST_F(mapper16Test, eepromProtocol) {
    struct row {
        const char* name;
        uint8_t number;
        std::vector<write> prefill;  // PRG RAM bytes before the transaction
        std::vector<busOp> ops;
        std::vector<write> stored;   // PRG RAM bytes expected afterwards
        uint8_t type;
        bool dirty;
    };
    const std::vector<uint8_t> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The page write starts at word address $0E and sends nine bytes, wrapping inside the page $08
    // to $0F. 1 and 2 go to $0E and $0F, 3 to 8 go to $08 through $0D, and 9 overwrites $0E,
    // leaving $10 untouched.
    std::vector<busOp> pageWrite = {startOp(), sendOp(0xA0), sendOp(0x0E)};
    for (uint8_t v : nine) pageWrite.push_back(sendOp(v));
    pageWrite.push_back(stopOp());
    // Type 1 sends $A0 to write or $A1 to read, then a word address. Type 2's first byte, LSB
    // first, holds seven address bits and a read bit: $C0 reads from $40, $85 reads from $05 and
    // $12 writes to $12. $05 sent LSB first puts 1,0,1,0,0,0,0,0 on the wire, which mapper 16
    // takes MSB first as $A0; $3C then becomes a word address and nothing is stored.
    const std::vector<row> rows = {
        {"device address write", 16, {}, {startOp(), sendOp(0xA0), sendOp(0x10), sendOp(0x55), stopOp()},
         {{0x10, 0x55}, {0x11, 0}}, 1, true},
        {"device address read after a word address", 16, {{0x10, 0x55}, {0x11, 0xC3}},
         {startOp(), sendOp(0xA0), sendOp(0x10), startOp(), sendOp(0xA1), receiveOp(0x55), receiveOp(0xC3), stopOp()},
         {{0x10, 0x55}, {0x11, 0xC3}}, 1, false},
        {"a read clock with the data line held low sends no bit", 16, {{0x10, 0x81}},
         {startOp(), sendOp(0xA0), sendOp(0x10), startOp(), sendOp(0xA1), lowClockOp(), lowClockOp(), receiveOp(0x81),
          stopOp()},
         {}, 1, false},
        {"page write wraps inside eight bytes", 16, {{0x10, 0xEE}}, pageWrite,
         {{0x0E, 9}, {0x0F, 2}, {0x08, 3}, {0x09, 4}, {0x0D, 8}, {0x10, 0xEE}}, 1, true},
        {"bytes after a stop are ignored", 16, {},
         {startOp(), sendOp(0xA0), sendOp(0x30), sendOp(0x11), stopOp(), sendOp(0x22)}, {{0x30, 0x11}, {0x31, 0}}, 1,
         true},
        {"address in the first byte on mapper 16", 16, {},
         {startOp(), sendOp(0x12, true), sendOp(0xC3, true), stopOp()}, {{0x12, 0xC3}}, 2, true},
        {"address-in-first-byte read", 16, {{0x40, 0x81}, {0x41, 0x7E}},
         {startOp(), sendOp(0xC0, true), receiveOp(0x81, true), receiveOp(0x7E, true), stopOp()}, {}, 2, false},
        // Bits 0-6 of $05 sent first look like a device address to the detection.
        {"159 starts with the address-in-first-byte type", 159, {},
         {startOp(), sendOp(0x05, true), sendOp(0x3C, true), stopOp()}, {{0x05, 0x3C}}, 2, true},
        {"the same bytes lock mapper 16 into the other type", 16, {},
         {startOp(), sendOp(0x05, true), sendOp(0x3C, true), stopOp()}, {{0x05, 0}}, 1, false},
        {"159 read", 159, {{0x05, 0x96}}, {startOp(), sendOp(0x85, true), receiveOp(0x96, true), stopOp()}, {}, 2, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row loads under its own file name so no row starts from EEPROM bytes that another
        // row saved.
        load(r.number, 16, 16, 0, std::string(r.name) + ".nes");
        // Prefill goes straight into PRG RAM, bypassing the bus, so the dirty flag shows only what
        // the transaction wrote.
        for (const write& w : r.prefill) gCartridge->prgRam[w.address] = w.value;
        run(r.ops);
        for (const write& w : r.stored) EXPECT_EQ(gCartridge->prgRam[w.address], w.value) << w.address;
        EXPECT_EQ(m->state.eeprom.eepromType, r.type);
        EXPECT_EQ(gCartridge->prgRamDirty, r.dirty);
        // Outside a read the data line stays low.
        line(0x40);
        EXPECT_EQ(m->cpuRead(0x6000, false), 0);
        EXPECT_EQ(m->cpuRead(0x5000, false), 0);
    }
}

TEST_F(mapper16Test, eepromBytesSurviveInTheBatteryFile) {
    load(16);
    // The header has no battery bit, yet the EEPROM write marks PRG RAM dirty and unload writes
    // the 8 KB game.sav.
    EXPECT_FALSE(gCartridge->battery);
    run({startOp(), sendOp(0xA0), sendOp(0x20), sendOp(0x99), stopOp()});
    EXPECT_TRUE(gCartridge->prgRamDirty);
    gCartridge->unload();
    std::vector<uint8_t> file = readFileBytes(folder.file("game.sav"));
    ASSERT_EQ(file.size(), 8192u);
    EXPECT_EQ(file[0x20], 0x99);

    // Reloading under the same file name reads the file back, and receiveOp checks $99 at word
    // address $20.
    load(16);
    run({startOp(), sendOp(0xA0), sendOp(0x20), startOp(), sendOp(0xA1), receiveOp(0x99), stopOp()});
}

TEST_F(mapper16Test, irqCounterRequestsUntilAcknowledged) {
    cpu c;
    // With flagI clear the mapper may raise irqLine on this cpu, which it reaches through gCpu.
    c.flagI = 0;
    gCpu = &c;
    load(16);
    // The first clock only sets the cycle reference. Counter $0010 then counts from 100, reaching
    // 1 at 115 and 0 at 116.
    m->cpuClock(100);
    play({{0x800B, 0x10}, {0x800C, 0x00}, {0x800A, 1}});
    m->cpuClock(115);
    EXPECT_EQ(m->state.irqCounter, 1);
    EXPECT_EQ(c.irqLine, 0);
    m->cpuClock(116);
    EXPECT_EQ(c.irqLine, 1);
    c.irqLine = 0;
    m->cpuClock(120);
    EXPECT_EQ(c.irqLine, 1) << "raised again at every later clock";
    c.irqLine = 0;
    c.flagI = 1;
    m->cpuClock(130);
    EXPECT_EQ(c.irqLine, 0) << "not while the I flag is set";
    c.flagI = 0;
    m->cpuClock(131);
    EXPECT_EQ(c.irqLine, 1);
    c.irqLine = 0;
    play({{0x600A, 1}});
    m->cpuClock(140);
    EXPECT_EQ(c.irqLine, 0) << "register 10 acknowledges";
    // With gCpu null, clocking must not touch a CPU, and the counter passing zero again still sets
    // irqPending.
    gCpu = nullptr;
    m->cpuClock(200000);
    EXPECT_TRUE(m->state.irqPending);
}

TEST_F(mapper16Test, irqCounterCountsEveryElapsedCycle) {
    struct row {
        uint16_t counter;
        uint32_t elapsed;
    };
    const std::vector<row> rows = {
        {0x10, 15}, {0x10, 16}, {0x10, 17}, {0, 1}, {0, 65535}, {0, 65536}, {1, 65537},
        {5, 200000}, {0xFFFF, 0xFFFF}, {3, 0}, {2, 2 + 65536u * 50000u + 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.counter) + " counting " + std::to_string(r.elapsed));
        load(16);
        // Sets the cycle reference before the counter is written and enabled.
        m->cpuClock(1000);
        play({{0x800B, static_cast<uint8_t>(r.counter)}, {0x800C, static_cast<uint8_t>(r.counter >> 8)}, {0x800A, 1}});
        // One cycle at a time, as the hardware does.
        uint16_t counter = r.counter;
        bool pending = false;
        // Elapsed counts over 300000 skip the model and use the fixed expectations below.
        for (uint32_t i = 0; i < (r.elapsed > 300000 ? 0 : r.elapsed); ++i) {
            if (counter == 0) {
                counter = 0xFFFF;
            } else if (--counter == 0) {
                pending = true;
            }
        }
        m->cpuClock(1000 + r.elapsed);
        if (r.elapsed > 300000) {
            // 2 reaches 0 after two cycles and again every 65536; five more
            // cycles reload it and take it down to $FFFB.
            EXPECT_TRUE(m->state.irqPending);
            EXPECT_EQ(m->state.irqCounter, 0xFFFB);
            continue;
        }
        EXPECT_EQ(m->state.irqCounter, counter);
        EXPECT_EQ(m->state.irqPending, pending);
    }
}

TEST_F(mapper16Test, disabledCounterKeepsItsValue) {
    load(16);
    play({{0x800B, 50}});
    // The clock at 1000 moves the reference even while disabled, so only the ten cycles after
    // enabling count: 50 − 10 = 40.
    m->cpuClock(1000);
    EXPECT_EQ(m->state.irqCounter, 50);
    play({{0x800A, 1}});
    m->cpuClock(1010);
    EXPECT_EQ(m->state.irqCounter, 40);
    play({{0x800A, 0}});
    // Once disabled again, 3990 further cycles leave the counter at 40.
    m->cpuClock(5000);
    EXPECT_EQ(m->state.irqCounter, 40);
}

// The main loop's frame end takes R off the CPU count, then calls frameEnd(R).
TEST_F(mapper16Test, frameEndsNeitherLoseNorAddCycles) {
    load(16);
    // The last clock of a frame came before an instruction that ended past a
    // multiple of 341, so R exceeds lastCycles.
    m->cpuClock(29665);
    play({{0x800B, 100}, {0x800A, 1}});
    m->frameEnd(29667);
    m->cpuClock(7);
    EXPECT_EQ(m->state.irqCounter, 91);

    // Several frames of instructions: the request comes exactly when the
    // counted cycles reach the counter.
    load(16);
    const uint32_t target = 65000;
    play({{0x800B, static_cast<uint8_t>(target)}, {0x800C, static_cast<uint8_t>(target >> 8)}, {0x800A, 1}});
    uint32_t cycles = 0, total = 0;
    int frameEnds = 0;
    for (int i = 0; total < target + 10; ++i) {
        // Base cycles are clocked at once, but an instruction's extra cycles show up only at the
        // next clock. A frame end removes a multiple of 341 and keeps the remainder. irqPending
        // must turn true exactly when the running total reaches 65000.
        uint32_t base = 2 + i % 6, extra = i % 3;
        cycles += base;
        total += base;
        m->cpuClock(cycles);
        EXPECT_EQ(m->state.irqPending, total >= target) << total;
        cycles += extra;
        total += extra;
        if (cycles >= 29781) {
            uint32_t removed = cycles - cycles % 341;
            cycles %= 341;
            m->frameEnd(removed);
            ++frameEnds;
        }
    }
    EXPECT_EQ(frameEnds, 2);
}

TEST_F(mapper16Test, stateRoundTrip) {
    load(16);
    // Sets CHR register 3 to 9, PRG bank 5, register 9 to 1 (horizontal), and an enabled counter
    // of $1234.
    play({{0x8003, 9}, {0x8008, 5}, {0x8009, 1}, {0x800B, 0x34}, {0x800C, 0x12}, {0x800A, 1}});
    m->cpuClock(500);
    // Records lastPrgOffset 5 × $4000 + $1000 = $15000, saved little-endian at offset 16.
    m->cpuRead(0x9000, true);
    // Stop in the middle of a word-address byte.
    run({startOp(), sendOp(0xA0)});
    // One bit of the word address is clocked, leaving the EEPROM in wordAddress with a bit count
    // of 1.
    clockBit(true);
    const std::vector<uint8_t> saved = save();
    ASSERT_EQ(saved.size(), 76u);
    EXPECT_EQ(saved[3], 9);
    EXPECT_EQ(saved[16], 0x00);
    EXPECT_EQ(saved[17], 0x50);  // lastPrgOffset $15000
    EXPECT_EQ(saved[20], 0xF4);  // lastCycles 500
    EXPECT_EQ(saved[28], serialEeprom::wordAddress);
    EXPECT_EQ(saved[31], 1);     // one bit of the address clocked
    EXPECT_EQ(saved[35], serialEeprom::typeDeviceAddress);
    // CHR windows take four bytes each from offset 36, so window 3 (9 × $400 = $2400) has $24 at
    // 36 + 12 + 1. PRG window 1 at offset 72 holds $3C000, the fixed last bank 15 × $4000.
    EXPECT_EQ(saved[36 + 3 * 4 + 1], 0x24);  // chrWindows[3] = 9 KB
    EXPECT_EQ(saved[73], 0xC0);  // prgWindows[1] = $3C000
    EXPECT_EQ(saved[74], 0x03);

    mapper16 fresh;
    // The map is filled with 3 beforehand, so the check below shows that loadState rewrote it from
    // the restored mirroring.
    std::memset(gSysMemory->nametableMap, 3, 4);
    stateReader in(saved.data(), saved.size());
    ASSERT_TRUE(fresh.loadState(in));
    stateWriter again;
    fresh.saveState(again);
    EXPECT_EQ(again.data, saved);
    EXPECT_EQ(map(), horizontalMap);
    // Window 3 at $0C00 shows bank 9. $8000 reads the low byte of block 80, which is 5 × 16.
    EXPECT_EQ(fresh.ppuRead(0x0C00), 9);
    EXPECT_EQ(fresh.cpuRead(0x8000, false), 80);
}

TEST_F(mapper16Test, loadStateRejectsBadParts) {
    load(16);
    // good is saved at power-on, before the writes below, so a load that wrongly succeeded would
    // change the state compared after each row.
    const std::vector<uint8_t> good = save();
    struct row {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Offsets follow the layout checked in stateRoundTrip. $40000 is the PRG ROM's full 256 KB (16
    // × 16 KB) and $20000 the CHR's full 128 KB. $1FC01 starts a 1 KB window that runs past the
    // end of CHR.
    const std::vector<row> rows = {
        {"lastPrgOffset past the ROM", 16, {0x00, 0x00, 0x04, 0x00}},
        {"IRQ flag other than 0 or 1", 26, {2}},
        {"EEPROM state 6", 28, {6}},
        {"EEPROM bit count 9", 31, {9}},
        {"EEPROM type 3", 35, {3}},
        {"CHR window past the ROM", 36 + 7 * 4, {0x00, 0x00, 0x02, 0x00}},
        {"CHR window straddling the end", 36, {0x01, 0xFC, 0x01, 0x00}},
        {"PRG window past the ROM", 68, {0x00, 0x00, 0x04, 0x00}},
    };
    play({{0x8008, 2}, {0x8009, 3}});
    // The state after these writes includes mirroring 3 (one-screen B). Each failed load must
    // leave both the state and the map as they are.
    const std::vector<uint8_t> before = save();
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<uint8_t> part = good;
        std::copy(r.bytes.begin(), r.bytes.end(), part.begin() + static_cast<long>(r.offset));
        stateReader in(part.data(), part.size());
        EXPECT_FALSE(m->loadState(in));
        EXPECT_EQ(save(), before);
        EXPECT_EQ(map(), screenBMap);
    }
    // A part one byte short is rejected too.
    stateReader shortPart(good.data(), good.size() - 1);
    EXPECT_FALSE(m->loadState(shortPart));
}

}  // namespace
