/*
 * Tests the cpu class on the cpuBench fixture, whose probe mapper logs every cartridge-space
 * access and, through the audio hook, every RAM write. Each test sets cpu fields directly, clears
 * the log, makes one call (reset, fetchOpcode, executeOpcode, step, nmi, irq, saveState or
 * loadState) and then compares registers, cycle counters and the exact bus log. The fixture has
 * already reset the cpu with the vector pointing at $8000, so pc, sp and the flags start from the
 * power-on state. The last fixture swaps the probe for a mapper-2 image, which checks bank
 * switching and the recording of data-read offsets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cpuTestBench.h"
#include "core/sysMemory.h"

namespace {

void setFlags(cpu& c, uint8_t p) {
    c.flagN = p >> 7;
    c.flagV = (p >> 6) & 1;
    c.flagD = (p >> 3) & 1;
    c.flagI = (p >> 2) & 1;
    c.flagZ = (p >> 1) & 1;
    c.flagC = p & 1;
}

using cpuCore = cpuBench;

TEST_F(cpuCore, resetSetsPowerOnStateWithoutRamWrites) {
    // RAM is filled directly rather than through the bus, so the bytes reset leaves behind show
    // what it wrote while the log stays empty.
    std::memset(gSysMemory->ram, 0x55, sizeof gSysMemory->ram);
    gSysMemory->backgroundColour = 9;
    probe->memory[0xFFFC] = 0x34;
    probe->memory[0xFFFD] = 0x12;
    // Every field starts out non-zero, which separates the fields reset clears from those it
    // keeps: irqLine, cyclesAfter and opcode survive.
    c.a = c.x = c.y = 7;
    setFlags(c, 0xFF);
    c.cycles = 99;
    c.dmaStall = c.oddCycle = 1;
    c.irqLine = 1;
    c.cyclesAfter = 1234;
    c.opcode = 0xEA;
    probe->log.clear();

    c.reset();

    for (int i = 0; i < 2048; ++i) {
        // After reset, RAM is zero except for four bytes at $08, $09, $0A and $0F, which hold
        // fixed values.
        uint8_t expected = i == 8 ? 0xF7 : i == 9 ? 0xEF : i == 10 ? 0xDF : i == 15 ? 0xBF : 0;
        ASSERT_EQ(gSysMemory->ram[i], expected) << "RAM $" << std::hex << i;
    }
    EXPECT_EQ(gSysMemory->backgroundColour, 0);
    EXPECT_EQ(c.pc, 0x1234);
    EXPECT_EQ(c.sp, 0xFD);
    EXPECT_EQ(c.a | c.x | c.y, 0);
    EXPECT_EQ(c.statusByte(), 0x24);
    EXPECT_EQ(c.cycles, 0u);
    EXPECT_EQ(c.dmaStall, 0);
    EXPECT_EQ(c.oddCycle, 0);
    EXPECT_EQ(c.irqLine, 1);
    EXPECT_EQ(c.cyclesAfter, 1234u);
    EXPECT_EQ(c.opcode, 0xEA);
    // Only the two vector reads, high byte first; the audio hook saw no RAM write.
    std::vector<busAccess> expected = {{'r', 0xFFFD, 0x12, false}, {'r', 0xFFFC, 0x34, false}};
    EXPECT_EQ(probe->log, expected);
}

TEST_F(cpuCore, statusByteHasBitFiveSetAndBitFourClear) {
    struct row { uint8_t n, v, d, i, z, carry, expected; };
    // Each row sets one flag on its own, plus the all-clear and all-set rows. With every flag set
    // the byte is 0xEF, because bit 5 is forced on and bit 4 is forced off.
    const row rows[] = {
        {0, 0, 0, 0, 0, 0, 0x20}, {1, 1, 1, 1, 1, 1, 0xEF}, {1, 0, 0, 0, 0, 0, 0xA0},
        {0, 1, 0, 0, 0, 0, 0x60}, {0, 0, 1, 0, 0, 0, 0x28}, {0, 0, 0, 1, 0, 0, 0x24},
        {0, 0, 0, 0, 1, 0, 0x22}, {0, 0, 0, 0, 0, 1, 0x21},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "expected " << std::hex << int(r.expected));
        c.flagN = r.n;
        c.flagV = r.v;
        c.flagD = r.d;
        c.flagI = r.i;
        c.flagZ = r.z;
        c.flagC = r.carry;
        EXPECT_EQ(c.statusByte(), r.expected);
    }
}

// fetchOpcode reads the byte at pc without advancing pc, moves cycles into cyclesAfter and adds
// the base count. For 0xA9, cycles goes from 100 to 102. Rows with a base of 0 leave cycles at
// 100.
TEST_F(cpuCore, fetchSetsCatchUpTargetFromBaseCycles) {
    struct row { uint8_t opcode; uint32_t base; };
    // The published count, the six opcodes that differ from it, and undocumented ones.
    const row rows[] = {
        {0xA9, 2}, {0x00, 7}, {0xEA, 2}, {0x40, 4}, {0x4D, 6}, {0x5D, 0}, {0x6D, 0},
        {0x7D, 0}, {0x9D, 0}, {0x80, 4}, {0x1A, 0}, {0x1C, 0}, {0xA7, 3}, {0xDB, 7}, {0x02, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "opcode " << std::hex << int(r.opcode));
        // pc, cycles and cyclesAfter are restored on every row because the previous fetch changed
        // them.
        c.pc = 0x8000;
        c.cycles = 100;
        c.cyclesAfter = 5;
        poke(0x8000, {r.opcode});
        probe->log.clear();
        c.fetchOpcode();
        EXPECT_EQ(c.opcode, r.opcode);
        EXPECT_EQ(c.cyclesAfter, 100u);
        EXPECT_EQ(c.cycles, 100u + r.base);
        EXPECT_EQ(c.pc, 0x8000);
        std::vector<busAccess> expected = {{'r', 0x8000, r.opcode, false}};
        EXPECT_EQ(probe->log, expected);
    }
}

TEST_F(cpuCore, interruptsPushPcAndStatusAndJumpThroughVector) {
    struct row { const char* name; bool nmi; uint8_t irqLine, flagI, sp; uint16_t stack[3]; uint16_t vector; };
    const row rows[] = {
        {"nmi", true, 0, 0, 0xFD, {0x1FD, 0x1FC, 0x1FB}, 0xFFFA},
        {"nmi with I set", true, 0, 1, 0xFD, {0x1FD, 0x1FC, 0x1FB}, 0xFFFA},
        {"nmi wrapping the stack", true, 0, 1, 0x01, {0x101, 0x100, 0x1FF}, 0xFFFA},
        {"irq", false, 1, 0, 0x00, {0x100, 0x1FF, 0x1FE}, 0xFFFE},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // The three vectors are little-endian: NMI at $9011, reset at $8000 and IRQ at $A022.
        poke(0xFFFA, {0x11, 0x90, 0x00, 0x80, 0x22, 0xA0});
        c.pc = 0x8A5C;
        c.sp = r.sp;
        setFlags(c, 0xC3 | (r.flagI << 2));  // N V Z C set
        c.irqLine = r.irqLine;
        c.cycles = 40;
        c.cyclesAfter = 30;
        c.oddCycle = 1;
        probe->log.clear();

        // A taken interrupt pushes the PC high byte, then the low byte, then the status byte. It
        // then reads the vector high byte before the low byte, sets I, adds 7 cycles, leaves
        // cyclesAfter alone and clears oddCycle and irqLine.
        r.nmi ? c.nmi() : c.irq();

        uint8_t status = static_cast<uint8_t>(0xE3 | (r.flagI << 2));
        std::vector<busAccess> expected = {
            {'w', r.stack[0], 0x8A, false}, {'w', r.stack[1], 0x5C, false},
            {'w', r.stack[2], status, false},
            {'r', static_cast<uint16_t>(r.vector + 1), peek(r.vector + 1), false},
            {'r', r.vector, peek(r.vector), false}};
        EXPECT_EQ(probe->log, expected);
        EXPECT_EQ(c.pc, peek(r.vector + 1) << 8 | peek(r.vector));
        // sp wraps within page 1, so for the IRQ row 0x00 minus 3 gives 0xFD, and the NMI row
        // starting at 0x01 writes $101, $100 and then $1FF.
        EXPECT_EQ(c.sp, static_cast<uint8_t>(r.sp - 3));
        EXPECT_EQ(c.cycles, 47u);
        EXPECT_EQ(c.cyclesAfter, 30u);
        EXPECT_EQ(c.flagI, 1);
        EXPECT_EQ(c.oddCycle, 0);
        EXPECT_EQ(c.irqLine, 0);
        // The stack sits in RAM, so the pushed bytes must also be present in the RAM array and not
        // only in the log.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(gSysMemory->ram[r.stack[i]], expected[i].value);
    }
}

TEST_F(cpuCore, irqNotTakenOnlyLowersTheLine) {
    struct row { uint8_t irqLine, flagI; };
    for (const row& r : {row{1, 1}, row{0, 0}, row{0, 1}}) {
        SCOPED_TRACE(testing::Message() << "irqLine " << int(r.irqLine) << " flagI " << int(r.flagI));
        c.pc = 0x8123;
        c.sp = 0xF0;
        c.flagI = r.flagI;
        c.irqLine = r.irqLine;
        c.cycles = 12;
        c.oddCycle = 1;
        probe->log.clear();
        c.irq();
        EXPECT_TRUE(probe->log.empty());
        EXPECT_EQ(c.pc, 0x8123);
        EXPECT_EQ(c.sp, 0xF0);
        EXPECT_EQ(c.flagI, r.flagI);
        EXPECT_EQ(c.cycles, 12u);
        EXPECT_EQ(c.oddCycle, 1);
        EXPECT_EQ(c.irqLine, 0);
    }
}

TEST_F(cpuCore, passParityFollowsHandlerCycles) {
    poke(0x8000, {0xA5, 0x10, 0xA5, 0x10, 0xEA});  // LDA zp (3), LDA zp (3), NOP (2)
    // oddCycle tracks the parity of the total cycle count from 0: 3 is odd, 6 and 8 are even.
    // After a full step, cyclesAfter equals cycles.
    const uint8_t parity[] = {1, 0, 0};
    const uint32_t counts[] = {3, 6, 8};
    for (int i = 0; i < 3; ++i) {
        step();
        EXPECT_EQ(c.oddCycle, parity[i]) << "instruction " << i;
        EXPECT_EQ(c.cycles, counts[i]) << "instruction " << i;
        EXPECT_EQ(c.cyclesAfter, counts[i]) << "instruction " << i;
    }
}

TEST_F(cpuCore, oamDmaStallsTheNextPass) {
    for (uint8_t odd : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "oddCycle " << int(odd));
        c.pc = 0x8000;
        c.cycles = 200;
        c.oddCycle = odd;
        c.a = 2;
        poke(0x8000, {0x8D, 0x14, 0x40, 0xE8});  // STA $4014; INX
        // The DMA costs 513 cycles from an even cycle and 514 from an odd one. The store adds 4,
        // so step returns 517 or 518.
        uint32_t dma = odd ? 514 : 513;

        EXPECT_EQ(step(), dma + 4);
        EXPECT_EQ(c.dmaStall, 1);
        EXPECT_EQ(c.pc, 0x8003);
        // 0 + 517 and 1 + 518 are both odd, so oddCycle ends at 1 in both rows.
        EXPECT_EQ(c.oddCycle, (odd + dma + 4) & 1);

        // The stall pass: its catch-up target already holds the DMA and the store.
        probe->log.clear();
        c.fetchOpcode();
        EXPECT_EQ(c.cycles, 200 + dma + 4);
        uint8_t x = c.x;
        // The stall pass executes nothing: INX at $8003 is not run, pc does not move, and dmaStall
        // is cleared.
        c.executeOpcode();
        EXPECT_TRUE(probe->log.empty());
        EXPECT_EQ(c.dmaStall, 0);
        EXPECT_EQ(c.pc, 0x8003);
        EXPECT_EQ(c.x, x);
        EXPECT_EQ(c.cycles, 200 + dma + 4);

        // INX finally runs on the following pass, taking 2 cycles.
        EXPECT_EQ(step(), 2u);
        EXPECT_EQ(c.x, x + 1);
    }
}

TEST_F(cpuCore, statePartRoundTripsAllFields) {
    cpu saved;
    saved.pc = 0xBEEF;
    saved.sp = 0x42;
    saved.a = 1;
    saved.x = 2;
    saved.y = 3;
    saved.flagC = 1;
    saved.flagI = 1;
    saved.flagV = 1;
    saved.cycles = 0x00012345;
    saved.irqLine = 1;
    saved.cyclesAfter = 0x00067890;
    saved.dmaStall = 1;
    saved.oddCycle = 1;
    saved.opcode = 0x9D;
    stateWriter out;
    saved.saveState(out);
    // The layout is 24 bytes: pc little-endian, then sp, a, x and y. Next come flags C, Z, I, D, V
    // and N at offsets 6 to 11, cycles little-endian at 12 to 15, irqLine at 16, and cyclesAfter
    // at 17 to 20. dmaStall, oddCycle and opcode follow at 21 to 23.
    const std::vector<uint8_t> layout = {0xEF, 0xBE, 0x42, 1, 2, 3, 1, 0, 1, 0, 1, 0,
                                         0x45, 0x23, 0x01, 0x00, 1, 0x90, 0x78, 0x06, 0x00, 1, 1, 0x9D};
    ASSERT_EQ(out.data, layout);

    // Every field of the target differs from the saved one, so a skipped field shows.
    setFlags(c, 0x8A);
    c.cycles = c.cyclesAfter = 1;
    c.irqLine = c.dmaStall = c.oddCycle = 0;
    c.opcode = 0xEA;
    stateReader in(out.data.data(), out.data.size());
    ASSERT_TRUE(c.loadState(in));
    stateWriter again;
    c.saveState(again);
    EXPECT_EQ(again.data, layout);
    EXPECT_EQ(c.pc, 0xBEEF);
    EXPECT_EQ(c.dmaStall, 1);
    EXPECT_EQ(c.irqLine, 1);
    EXPECT_EQ(c.opcode, 0x9D);
}

TEST_F(cpuCore, invalidStatePartLeavesCpuUnchanged) {
    cpu other;
    other.pc = 0x1111;
    stateWriter good;
    other.saveState(good);
    stateWriter before;
    c.saveState(before);

    struct row { const char* name; size_t offset; uint8_t value; size_t length; };
    // Each row corrupts one byte of a valid part. The rows cover a flag or one-byte switch that is
    // not 0 or 1, a very large high byte in either counter, or a part one byte short.
    const row rows[] = {
        {"flagC 2", 6, 2, 24}, {"flagN 0x80", 11, 0x80, 24}, {"irqLine 2", 16, 2, 24},
        {"dmaStall 2", 21, 2, 24}, {"oddCycle 0xFF", 22, 0xFF, 24},
        {"cycles near 2^32", 15, 0xFF, 24}, {"cyclesAfter near 2^32", 20, 0x80, 24},
        {"part too short", 0, 0x11, 23},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<uint8_t> part = good.data;
        part[r.offset] = r.value;
        stateReader in(part.data(), r.length);
        EXPECT_FALSE(c.loadState(in));
        stateWriter after;
        c.saveState(after);
        // The saved state is unchanged after each rejected load, so loadState applies nothing from
        // a part it rejects.
        EXPECT_EQ(after.data, before.data);
    }
}

// On a real cartridge code and ROM data come through the mapper's page table,
// which must follow a bank switch the program makes and record data reads.
class cpuOnCartridge : public coreFixture {
protected:
    // gCpu points at the member c, which is destroyed together with the fixture.
    void TearDown() override {
        gCpu = nullptr;
        coreFixture::TearDown();
    }
    cpu c;
};

TEST_F(cpuOnCartridge, romReadsFollowBankSwitchesAndRecordDataOffsets) {
    inesBuilder image = inesBuilder::forMapper(2, 4, 0);
    const uint8_t program[] = {0xA9, 0x02, 0x8D, 0x00, 0x80, 0xAD, 0x23, 0x81, 0xEA};
    // The program sits at PRG offset 0xC000 and runs from $C000. It loads 2, stores it to $8000 to
    // select bank 2, reads $8123 and then executes a NOP.
    std::copy(program, program + sizeof program, image.prg.begin() + 0xC000);
    image.prg[0xFFFC] = 0x00;
    image.prg[0xFFFD] = 0xC0;
    ASSERT_TRUE(loadImage(image));
    gCpu = &c;
    c.reset();
    ASSERT_EQ(c.pc, 0xC000);

    struct expectation { uint8_t a; int32_t lastPrgOffset; };
    const expectation steps[] = {
        {0x02, 0xC001},                  // LDA #$02: the operand is data
        {0x02, 0xC001},                  // STA $8000: bank 2 at $8000
        {inesTag(0x8123), 0x8123},       // LDA $8123 from bank 2
        {inesTag(0x8123), 0x8123},       // NOP: an opcode fetch records nothing
    };
    for (const expectation& e : steps) {
        SCOPED_TRACE(testing::Message() << "pc $" << std::hex << c.pc);
        c.fetchOpcode();
        c.executeOpcode();
        EXPECT_EQ(c.a, e.a);
        EXPECT_EQ(gMapper->lastPrgOffset, e.lastPrgOffset);
    }
}

}  // namespace
