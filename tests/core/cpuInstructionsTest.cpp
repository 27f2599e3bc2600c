/*
 * Table-driven tests for the CPU on the cpuBench fixture. Each case writes its code at its pc and
 * its operands into memory, loads the registers from a packed status byte and runs one or more
 * step() calls. It then compares registers, status, stack pointer, chosen memory bytes, pc and the
 * summed cycle counts. Further tests compare the exact bus-access log of one instruction, check
 * that the data-read flag falls only on the data operand of load and arithmetic opcodes, and sweep
 * all 256 opcodes for their unimplemented status and penalty-free duration. Every case starts from
 * cleared probe memory and RAM, so any byte not written reads as zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cpuTestBench.h"
#include "core/sysMemory.h"

namespace {

// One byte of memory, either written before a case runs or compared with peek() after it.
struct mem {
    uint16_t address;
    uint8_t value;
};

struct regs {
    uint8_t a, x, y, p, sp;  // p as the status byte
};

// Aggregate-initialised in field order, so most cases stop after cycles and keep the default pc of
// $8000 and a single step.
struct instructionCase {
    const char* name;
    // Bytes written from pc upward; the instruction under test starts at the first byte.
    std::vector<uint8_t> code;
    regs in;
    std::vector<mem> before;
    regs out;
    std::vector<mem> after;
    // Expected pc after all steps, compared exactly; branches and jumps use it to check their
    // targets.
    uint16_t pcAfter;
    // Expected sum of the values step() returned over all steps.
    uint32_t cycles;
    uint16_t pc = 0x8000;
    // Number of step() calls; more than one lets a case chain instructions, as PLP then PHP does
    // in the stack test.
    int steps = 1;
};

// Fixture helpers that turn one instructionCase into setup, execution and checks on the bench's
// CPU c.
class cpuInstructions : public cpuBench {
protected:
    // Zeroes both the probe's memory and system RAM, so bytes left by an earlier case don't leak
    // into the next one.
    void clearMemory() {
        std::memset(probe->memory, 0, sizeof probe->memory);
        std::memset(gSysMemory->ram, 0, sizeof gSysMemory->ram);
    }

    // Bits 4 and 5 of r.p have no flag to go to and are dropped. The cases expect statusByte() to
    // read bit 5 as set and bit 4 as clear whatever came in; for example, PLP of $FF reads back as
    // $EF.
    void setRegisters(const regs& r) {
        c.a = r.a;
        c.x = r.x;
        c.y = r.y;
        c.sp = r.sp;
        c.flagN = r.p >> 7;
        c.flagV = (r.p >> 6) & 1;
        c.flagD = (r.p >> 3) & 1;
        c.flagI = (r.p >> 2) & 1;
        c.flagZ = (r.p >> 1) & 1;
        c.flagC = r.p & 1;
    }

    // Order matters. Memory is cleared before the code and the before list are poked, and the
    // before list comes after the code so it can overwrite it. Registers come last, and cycles are
    // reset just before stepping. EXPECT rather than ASSERT lets one wrong field still report the
    // rest, and SCOPED_TRACE tags each failure with the case name.
    void runCases(const std::vector<instructionCase>& cases) {
        for (const instructionCase& t : cases) {
            SCOPED_TRACE(t.name);
            clearMemory();
            c.pc = t.pc;
            // Code bytes go to consecutive addresses from pc; the cast keeps each address 16-bit.
            for (size_t i = 0; i < t.code.size(); ++i) poke(static_cast<uint16_t>(t.pc + i), {t.code[i]});
            for (const mem& m : t.before) poke(m.address, {m.value});
            setRegisters(t.in);
            c.cycles = 0;
            uint32_t total = 0;
            // step() returns the cycles of the instruction it ran, so summing covers multi-step
            // cases.
            for (int i = 0; i < t.steps; ++i) total += step();
            EXPECT_EQ(c.a, t.out.a);
            EXPECT_EQ(c.x, t.out.x);
            EXPECT_EQ(c.y, t.out.y);
            EXPECT_EQ(c.statusByte(), t.out.p);
            EXPECT_EQ(c.sp, t.out.sp);
            // Only the listed addresses are checked, and the failing address is printed in hex.
            for (const mem& m : t.after) EXPECT_EQ(peek(m.address), m.value) << "at $" << std::hex << m.address;
            EXPECT_EQ(c.pc, t.pcAfter);
            EXPECT_EQ(total, t.cycles);
        }
    }
};

// Stack pointer that most cases use as both input and expected output.
const uint8_t sp = 0xFD;

// Indexing wraps. LDX $F0,Y with Y=$20 reads $10 and not $110, and LDX $FFFF,Y with Y=2 reads
// $0001. LDA ($FE,X) with X=1 takes its pointer from $FF and $00, giving $6020. An indexed read
// whose address leaves the base's page costs one more cycle: $60F0+$20 = $6110 takes 5 instead of
// 4, and ($40),Y with pointer $60FF and Y=1 takes 6.
TEST_F(cpuInstructions, loads) {
    runCases({
        {"LDA #0 sets Z, clears N", {0xA9, 0x00}, {0x55, 0, 0, 0xA0, sp}, {}, {0x00, 0, 0, 0x22, sp}, {}, 0x8002, 2},
        {"LDA #$80 sets N", {0xA9, 0x80}, {0, 0, 0, 0x22, sp}, {}, {0x80, 0, 0, 0xA0, sp}, {}, 0x8002, 2},
        {"LDX zp,Y stays in page zero", {0xB6, 0xF0}, {0, 0, 0x20, 0x20, sp}, {{0x0010, 0x7F}, {0x0110, 0x01}},
         {0, 0x7F, 0x20, 0x20, sp}, {}, 0x8002, 4},
        {"LDY abs,X", {0xBC, 0x00, 0x60}, {0, 0x10, 0, 0x20, sp}, {{0x6010, 0x01}}, {0, 0x10, 0x01, 0x20, sp}, {}, 0x8003, 4},
        {"LDA abs,X page crossed", {0xBD, 0xF0, 0x60}, {0, 0x20, 0, 0x20, sp}, {{0x6110, 0x33}},
         {0x33, 0x20, 0, 0x20, sp}, {}, 0x8003, 5},
        {"LDX abs,Y wraps past $FFFF", {0xBE, 0xFF, 0xFF}, {0, 0, 0x02, 0x20, sp}, {{0x0001, 0x44}},
         {0, 0x44, 0x02, 0x20, sp}, {}, 0x8003, 5},
        {"LDA (zp,X) pointer wraps in page zero", {0xA1, 0xFE}, {0, 0x01, 0, 0x20, sp},
         {{0x00FF, 0x20}, {0x0000, 0x60}, {0x6020, 0x99}}, {0x99, 0x01, 0, 0xA0, sp}, {}, 0x8002, 6},
        {"LDA (zp),Y pointer at $FF", {0xB1, 0xFF}, {0, 0, 0x05, 0x20, sp},
         {{0x00FF, 0x10}, {0x0000, 0x60}, {0x0100, 0x70}, {0x6015, 0x0A}}, {0x0A, 0, 0x05, 0x20, sp}, {}, 0x8002, 5},
        {"LDA (zp),Y page crossed", {0xB1, 0x40}, {0x01, 0, 0x01, 0x20, sp}, {{0x0040, 0xFF}, {0x0041, 0x60}},
         {0x00, 0, 0x01, 0x22, sp}, {}, 0x8002, 6},
    });
}

// ADC of $50 to $50 gives $A0, a sum of two positives with bit 7 set, so N and V are set and
// status goes from $20 to $E0. With D set the result is still binary. SBC borrows when C is clear:
// $50-$10 with C clear gives $3F, and C comes out set because no borrow was needed.
TEST_F(cpuInstructions, arithmeticAndLogic) {
    runCases({
        {"ADC overflow to negative", {0x69, 0x50}, {0x50, 0, 0, 0x20, sp}, {}, {0xA0, 0, 0, 0xE0, sp}, {}, 0x8002, 2},
        {"ADC ignores decimal mode", {0x69, 0x50}, {0x50, 0, 0, 0x28, sp}, {}, {0xA0, 0, 0, 0xE8, sp}, {}, 0x8002, 2},
        {"ADC carry out and zero", {0x69, 0x01}, {0xFF, 0, 0, 0x20, sp}, {}, {0x00, 0, 0, 0x23, sp}, {}, 0x8002, 2},
        {"ADC carry in overflows", {0x69, 0x00}, {0x7F, 0, 0, 0x21, sp}, {}, {0x80, 0, 0, 0xE0, sp}, {}, 0x8002, 2},
        {"ADC abs", {0x6D, 0x00, 0x60}, {0x20, 0, 0, 0x21, sp}, {{0x6000, 0x10}}, {0x31, 0, 0, 0x20, sp}, {}, 0x8003, 4},
        {"ADC abs,X page crossed", {0x7D, 0xFF, 0x60}, {0x01, 0x01, 0, 0x20, sp}, {{0x6100, 0x01}},
         {0x02, 0x01, 0, 0x20, sp}, {}, 0x8003, 5},
        {"SBC overflow, borrow", {0xE9, 0xB0}, {0x50, 0, 0, 0x21, sp}, {}, {0xA0, 0, 0, 0xE0, sp}, {}, 0x8002, 2},
        {"SBC equal gives zero, no borrow", {0xE9, 0x50}, {0x50, 0, 0, 0x21, sp}, {}, {0x00, 0, 0, 0x23, sp}, {}, 0x8002, 2},
        {"SBC below zero", {0xE9, 0x01}, {0x00, 0, 0, 0x21, sp}, {}, {0xFF, 0, 0, 0xA0, sp}, {}, 0x8002, 2},
        {"SBC with borrow in", {0xE9, 0x10}, {0x50, 0, 0, 0x20, sp}, {}, {0x3F, 0, 0, 0x21, sp}, {}, 0x8002, 2},
        {"SBC overflow to positive", {0xE9, 0x01}, {0x80, 0, 0, 0x21, sp}, {}, {0x7F, 0, 0, 0x61, sp}, {}, 0x8002, 2},
        {"AND to zero", {0x29, 0x0F}, {0xF0, 0, 0, 0x20, sp}, {}, {0x00, 0, 0, 0x22, sp}, {}, 0x8002, 2},
        {"ORA zp", {0x05, 0x10}, {0x01, 0, 0, 0x20, sp}, {{0x0010, 0x80}}, {0x81, 0, 0, 0xA0, sp}, {}, 0x8002, 3},
        {"EOR abs,Y", {0x59, 0x00, 0x60}, {0xFF, 0, 0, 0x20, sp}, {{0x6000, 0xFF}}, {0x00, 0, 0, 0x22, sp}, {}, 0x8003, 4},
        {"EOR abs,X page crossed", {0x5D, 0xFF, 0x60}, {0xF0, 0x01, 0, 0x20, sp}, {{0x6100, 0x0F}},
         {0xFF, 0x01, 0, 0xA0, sp}, {}, 0x8003, 5},
        {"EOR abs", {0x4D, 0x00, 0x60}, {0x0F, 0, 0, 0x20, sp}, {{0x6000, 0x0E}}, {0x01, 0, 0, 0x20, sp}, {}, 0x8003, 4},
    });
}

// Compares set C when the register is at least the operand as unsigned numbers, and take N from
// bit 7 of the difference. CPY of $7F against $80 gives $FF, so N is set and C is clear. BIT
// copies operand bits 7 and 6 into N and V, sets Z from A AND operand, and leaves A untouched.
TEST_F(cpuInstructions, compares) {
    runCases({
        {"CMP equal", {0xC9, 0x40}, {0x40, 0, 0, 0x20, sp}, {}, {0x40, 0, 0, 0x23, sp}, {}, 0x8002, 2},
        {"CMP less", {0xC9, 0x41}, {0x40, 0, 0, 0x20, sp}, {}, {0x40, 0, 0, 0xA0, sp}, {}, 0x8002, 2},
        {"CMP greater, negative difference", {0xC9, 0x10}, {0x90, 0, 0, 0x20, sp}, {}, {0x90, 0, 0, 0xA1, sp}, {}, 0x8002, 2},
        {"CPX zp", {0xE4, 0x10}, {0, 0x06, 0, 0x20, sp}, {{0x0010, 0x05}}, {0, 0x06, 0, 0x21, sp}, {}, 0x8002, 3},
        {"CPY abs is unsigned", {0xCC, 0x00, 0x60}, {0, 0, 0x7F, 0x20, sp}, {{0x6000, 0x80}}, {0, 0, 0x7F, 0xA0, sp}, {}, 0x8003, 4},
        {"CMP (zp),Y page crossed", {0xD1, 0x40}, {0x30, 0, 0x01, 0x20, sp},
         {{0x0040, 0xFF}, {0x0041, 0x60}, {0x6100, 0x30}}, {0x30, 0, 0x01, 0x23, sp}, {}, 0x8002, 6},
        {"BIT zp takes N and V from the operand", {0x24, 0x10}, {0x3F, 0, 0, 0x20, sp}, {{0x0010, 0xC0}},
         {0x3F, 0, 0, 0xE2, sp}, {}, 0x8002, 3},
        {"BIT abs clears N, V, Z", {0x2C, 0x00, 0x60}, {0x01, 0, 0, 0xE2, sp}, {{0x6000, 0x01}},
         {0x01, 0, 0, 0x20, sp}, {}, 0x8003, 4},
    });
}

// Stores change no flag. STA abs,X takes 5 cycles whether or not it crosses a page. Zero-page
// indexing wraps: $F0+$20 writes $10 and leaves $110 zero. The page-crossed STA writes only $6100,
// never $6000.
TEST_F(cpuInstructions, stores) {
    runCases({
        {"STA zp", {0x85, 0x10}, {0x5A, 0, 0, 0xA3, sp}, {}, {0x5A, 0, 0, 0xA3, sp}, {{0x0010, 0x5A}}, 0x8002, 3},
        {"STY zp,X wraps", {0x94, 0xF0}, {0, 0x20, 0x66, 0x20, sp}, {}, {0, 0x20, 0x66, 0x20, sp},
         {{0x0010, 0x66}, {0x0110, 0x00}}, 0x8002, 4},
        {"STX zp,Y wraps", {0x96, 0xFF}, {0, 0x77, 0x02, 0x20, sp}, {}, {0, 0x77, 0x02, 0x20, sp}, {{0x0001, 0x77}}, 0x8002, 4},
        {"STX abs", {0x8E, 0x34, 0x62}, {0, 0x12, 0, 0x20, sp}, {}, {0, 0x12, 0, 0x20, sp}, {{0x6234, 0x12}}, 0x8003, 4},
        {"STY abs", {0x8C, 0x34, 0x62}, {0, 0, 0x13, 0x20, sp}, {}, {0, 0, 0x13, 0x20, sp}, {{0x6234, 0x13}}, 0x8003, 4},
        {"STA abs,X", {0x9D, 0x00, 0x60}, {0x21, 0x01, 0, 0x20, sp}, {}, {0x21, 0x01, 0, 0x20, sp}, {{0x6001, 0x21}}, 0x8003, 5},
        {"STA abs,X page crossed", {0x9D, 0xFF, 0x60}, {0x22, 0x01, 0, 0x20, sp}, {}, {0x22, 0x01, 0, 0x20, sp},
         {{0x6100, 0x22}, {0x6000, 0x00}}, 0x8003, 5},
        {"STA abs,Y", {0x99, 0x00, 0x60}, {0x23, 0, 0x02, 0x20, sp}, {}, {0x23, 0, 0x02, 0x20, sp}, {{0x6002, 0x23}}, 0x8003, 5},
        {"STA (zp,X)", {0x81, 0x10}, {0x24, 0x02, 0, 0x20, sp}, {{0x0012, 0x00}, {0x0013, 0x60}},
         {0x24, 0x02, 0, 0x20, sp}, {{0x6000, 0x24}}, 0x8002, 6},
        {"STA (zp),Y", {0x91, 0x10}, {0x25, 0, 0x03, 0x20, sp}, {{0x0010, 0x00}, {0x0011, 0x60}},
         {0x25, 0, 0x03, 0x20, sp}, {{0x6003, 0x25}}, 0x8002, 6},
    });
}

// Shifts and rotates move the bit shifted out into C, and rotates take the old C as the bit
// shifted in. ROR at $6100 with C set turns $01 into $80 and leaves C set. INC and DEC wrap
// between $FF and $00. The memory forms take 5 to 7 cycles by mode, with abs,X at 7 even without a
// page cross.
TEST_F(cpuInstructions, readModifyWrite) {
    runCases({
        {"ASL A", {0x0A}, {0x81, 0, 0, 0x20, sp}, {}, {0x02, 0, 0, 0x21, sp}, {}, 0x8001, 2},
        {"LSR zp", {0x46, 0x10}, {0, 0, 0, 0x20, sp}, {{0x0010, 0x01}}, {0, 0, 0, 0x23, sp}, {{0x0010, 0x00}}, 0x8002, 5},
        {"ROL abs takes carry in", {0x2E, 0x00, 0x60}, {0, 0, 0, 0x21, sp}, {{0x6000, 0x80}}, {0, 0, 0, 0x21, sp},
         {{0x6000, 0x01}}, 0x8003, 6},
        {"ROL zp,X", {0x36, 0x0F}, {0, 0x01, 0, 0x20, sp}, {{0x0010, 0x40}}, {0, 0x01, 0, 0xA0, sp}, {{0x0010, 0x80}}, 0x8002, 6},
        {"ROR A", {0x6A}, {0x02, 0, 0, 0x20, sp}, {}, {0x01, 0, 0, 0x20, sp}, {}, 0x8001, 2},
        {"ROR abs,X page crossed", {0x7E, 0xFF, 0x60}, {0, 0x01, 0, 0x21, sp}, {{0x6100, 0x01}},
         {0, 0x01, 0, 0xA1, sp}, {{0x6100, 0x80}}, 0x8003, 7},
        {"INC abs,X", {0xFE, 0x00, 0x60}, {0, 0, 0, 0x20, sp}, {{0x6000, 0xFF}}, {0, 0, 0, 0x22, sp}, {{0x6000, 0x00}}, 0x8003, 7},
        {"INC zp", {0xE6, 0x10}, {0, 0, 0, 0x20, sp}, {{0x0010, 0x7F}}, {0, 0, 0, 0xA0, sp}, {{0x0010, 0x80}}, 0x8002, 5},
        {"DEC zp,X wraps", {0xD6, 0xF0}, {0, 0x20, 0, 0x20, sp}, {}, {0, 0x20, 0, 0xA0, sp}, {{0x0010, 0xFF}}, 0x8002, 6},
        {"DEC abs", {0xCE, 0x00, 0x60}, {0, 0, 0, 0x20, sp}, {{0x6000, 0x01}}, {0, 0, 0, 0x22, sp}, {{0x6000, 0x00}}, 0x8003, 6},
    });
}

// Transfers into A, X or Y set N and Z from the value, while TXS changes no flag. Increments and
// decrements wrap: INX from $FF gives 0 with Z set. Each flag instruction changes one bit and
// leaves the others of $EF intact.
TEST_F(cpuInstructions, registersAndFlags) {
    runCases({
        {"TAX zero", {0xAA}, {0x00, 0x05, 0, 0x20, sp}, {}, {0x00, 0x00, 0, 0x22, sp}, {}, 0x8001, 2},
        {"TAY negative", {0xA8}, {0x80, 0, 0, 0x20, sp}, {}, {0x80, 0, 0x80, 0xA0, sp}, {}, 0x8001, 2},
        {"TXA", {0x8A}, {0, 0x01, 0, 0x22, sp}, {}, {0x01, 0x01, 0, 0x20, sp}, {}, 0x8001, 2},
        {"TYA", {0x98}, {0x01, 0, 0, 0x20, sp}, {}, {0, 0, 0, 0x22, sp}, {}, 0x8001, 2},
        {"TSX", {0xBA}, {0, 0, 0, 0x20, 0x00}, {}, {0, 0, 0, 0x22, 0x00}, {}, 0x8001, 2},
        {"TXS changes no flag", {0x9A}, {0, 0x80, 0, 0x22, sp}, {}, {0, 0x80, 0, 0x22, 0x80}, {}, 0x8001, 2},
        {"INX wraps", {0xE8}, {0, 0xFF, 0, 0x20, sp}, {}, {0, 0x00, 0, 0x22, sp}, {}, 0x8001, 2},
        {"INY", {0xC8}, {0, 0, 0x7F, 0x20, sp}, {}, {0, 0, 0x80, 0xA0, sp}, {}, 0x8001, 2},
        {"DEX wraps", {0xCA}, {0, 0x00, 0, 0x20, sp}, {}, {0, 0xFF, 0, 0xA0, sp}, {}, 0x8001, 2},
        {"DEY", {0x88}, {0, 0, 0x01, 0x20, sp}, {}, {0, 0, 0x00, 0x22, sp}, {}, 0x8001, 2},
        {"CLC", {0x18}, {0, 0, 0, 0xEF, sp}, {}, {0, 0, 0, 0xEE, sp}, {}, 0x8001, 2},
        {"SEC", {0x38}, {0, 0, 0, 0x20, sp}, {}, {0, 0, 0, 0x21, sp}, {}, 0x8001, 2},
        {"CLI", {0x58}, {0, 0, 0, 0xEF, sp}, {}, {0, 0, 0, 0xEB, sp}, {}, 0x8001, 2},
        {"SEI", {0x78}, {0, 0, 0, 0x20, sp}, {}, {0, 0, 0, 0x24, sp}, {}, 0x8001, 2},
        {"CLV", {0xB8}, {0, 0, 0, 0xEF, sp}, {}, {0, 0, 0, 0xAF, sp}, {}, 0x8001, 2},
        {"CLD", {0xD8}, {0, 0, 0, 0xEF, sp}, {}, {0, 0, 0, 0xE7, sp}, {}, 0x8001, 2},
        {"SED", {0xF8}, {0, 0, 0, 0x20, sp}, {}, {0, 0, 0, 0x28, sp}, {}, 0x8001, 2},
    });
}

// The stack lives at $0100+sp. Pushes write then decrement, pulls increment then read, and both
// wrap within page one: PHA at sp 0 writes $0100 and leaves sp at $FF. PHP pushes with bits 4 and
// 5 set, so $E3 becomes $F3. The last case runs two steps, 4+3 cycles.
TEST_F(cpuInstructions, stack) {
    runCases({
        {"PHA at sp 0 writes $0100", {0x48}, {0x77, 0, 0, 0x20, 0x00}, {}, {0x77, 0, 0, 0x20, 0xFF}, {{0x0100, 0x77}}, 0x8001, 3},
        {"PHP sets bits 4 and 5", {0x08}, {0, 0, 0, 0xE3, sp}, {}, {0, 0, 0, 0xE3, 0xFC}, {{0x01FD, 0xF3}}, 0x8001, 3},
        {"PLA", {0x68}, {0, 0, 0, 0x22, 0xFC}, {{0x01FD, 0x80}}, {0x80, 0, 0, 0xA0, sp}, {}, 0x8001, 4},
        {"PLA wraps from $01FF", {0x68}, {0, 0, 0, 0x20, 0xFF}, {{0x0100, 0x00}}, {0x00, 0, 0, 0x22, 0x00}, {}, 0x8001, 4},
        {"PLP ignores bits 4 and 5", {0x28}, {0, 0, 0, 0xEF, 0xFC}, {{0x01FD, 0x30}}, {0, 0, 0, 0x20, sp}, {}, 0x8001, 4},
        {"PLP $FF then PHP pushes $FF", {0x28, 0x08}, {0, 0, 0, 0x20, 0xFC}, {{0x01FD, 0xFF}}, {0, 0, 0, 0xEF, 0xFC},
         {{0x01FD, 0xFF}}, 0x8002, 7, 0x8000, 2},
    });
}

// JSR at $8000 pushes $8002, high byte $80 at $01FD then low byte $02 at $01FC, and RTS pulls that
// and adds one to reach $8003. RTI pulls status $C3, read back as $E3 with bit 5, then the pc. BRK
// pushes $8002 and the status with bits 4 and 5 set, sets I, and jumps through $FFFE/$FFFF to
// $A022.
TEST_F(cpuInstructions, control) {
    runCases({
        {"JMP abs", {0x4C, 0x34, 0x92}, {0, 0, 0, 0x20, sp}, {}, {0, 0, 0, 0x20, sp}, {}, 0x9234, 3},
        {"JMP ($60FF) takes its high byte from $6000", {0x6C, 0xFF, 0x60}, {0, 0, 0, 0x20, sp},
         {{0x60FF, 0x34}, {0x6000, 0x92}, {0x6100, 0x55}}, {0, 0, 0, 0x20, sp}, {}, 0x9234, 5},
        {"JSR pushes its last byte's address", {0x20, 0x00, 0x90}, {0, 0, 0, 0x20, sp}, {}, {0, 0, 0, 0x20, 0xFB},
         {{0x01FD, 0x80}, {0x01FC, 0x02}}, 0x9000, 6},
        {"RTS returns past it", {0x60}, {0, 0, 0, 0x20, 0xFB}, {{0x01FC, 0x02}, {0x01FD, 0x80}},
         {0, 0, 0, 0x20, sp}, {}, 0x8003, 6},
        {"RTI pulls status, then pc", {0x40}, {0, 0, 0, 0x24, 0xFA}, {{0x01FB, 0xC3}, {0x01FC, 0x34}, {0x01FD, 0x92}},
         {0, 0, 0, 0xE3, sp}, {}, 0x9234, 6},
        {"BRK pushes pc + 2 and bits 4, 5", {0x00}, {0, 0, 0, 0x21, sp}, {{0xFFFE, 0x22}, {0xFFFF, 0xA0}},
         {0, 0, 0, 0x25, 0xFA}, {{0x01FD, 0x80}, {0x01FC, 0x02}, {0x01FB, 0x31}}, 0xA022, 7},
        {"BRK runs with I set", {0x00}, {0, 0, 0, 0x24, sp}, {{0xFFFE, 0x22}, {0xFFFF, 0xA0}},
         {0, 0, 0, 0x24, 0xFA}, {{0x01FB, 0x34}}, 0xA022, 7},
    });
}

// The page penalty compares the target with the opcode's address; at $xxFE the
// following instruction is already on the next page.
TEST_F(cpuInstructions, branches) {
    // BCC at $80FE with offset $F0 (-16) goes from $8100 back to $80F0, on the opcode's page, so 3
    // cycles. BMI there with offset 2 reaches $8102, off page $80, so 4. BCS at $8180 with offset
    // $80 (-128) lands on $8102, still page $81, so 3 cycles.
    runCases({
        {"BNE not taken", {0xD0, 0x10}, {0, 0, 0, 0x22, sp}, {}, {0, 0, 0, 0x22, sp}, {}, 0x8002, 2},
        {"BEQ taken on the same page", {0xF0, 0x10}, {0, 0, 0, 0x22, sp}, {}, {0, 0, 0, 0x22, sp}, {}, 0x8012, 3},
        {"BPL taken back to the previous page", {0x10, 0xFD}, {0, 0, 0, 0x20, sp}, {}, {0, 0, 0, 0x20, sp}, {}, 0x7FFF, 4},
        {"BMI at $80FE to the next instruction's page", {0x30, 0x02}, {0, 0, 0, 0xA0, sp}, {}, {0, 0, 0, 0xA0, sp}, {},
         0x8102, 4, 0x80FE},
        {"BCC at $80FE back to the opcode's page", {0x90, 0xF0}, {0, 0, 0, 0x20, sp}, {}, {0, 0, 0, 0x20, sp}, {},
         0x80F0, 3, 0x80FE},
        {"BVS taken", {0x70, 0x01}, {0, 0, 0, 0x60, sp}, {}, {0, 0, 0, 0x60, sp}, {}, 0x8101, 4, 0x80FE},
        {"BVC not taken", {0x50, 0x01}, {0, 0, 0, 0x60, sp}, {}, {0, 0, 0, 0x60, sp}, {}, 0x8002, 2},
        {"BCS taken", {0xB0, 0x80}, {0, 0, 0, 0x21, sp}, {}, {0, 0, 0, 0x21, sp}, {}, 0x8102, 3, 0x8180},
    });
}

// r serves as both input and expected output, so every register and flag must come through
// unchanged. Unimplemented opcodes return 0 cycles, advance pc by one byte only, and leave the
// byte their operand would address untouched.
TEST_F(cpuInstructions, noOperations) {
    const regs r = {0x12, 0x01, 0x34, 0xA5, sp};
    runCases({
        {"NOP", {0xEA}, r, {}, r, {}, 0x8001, 2},
        {"one-byte NOP 0x1A", {0x1A}, r, {}, r, {}, 0x8001, 2},
        {"immediate NOP 0x80", {0x80, 0xFF}, r, {}, r, {}, 0x8002, 2},
        {"zero-page NOP 0x04", {0x04, 0x10}, r, {}, r, {}, 0x8002, 3},
        {"zero-page,X NOP 0x14", {0x14, 0x10}, r, {}, r, {}, 0x8002, 4},
        {"absolute NOP 0x0C", {0x0C, 0x00, 0x60}, r, {}, r, {}, 0x8003, 4},
        {"absolute,X NOP 0x1C", {0x1C, 0x00, 0x60}, r, {}, r, {}, 0x8003, 4},
        {"absolute,X NOP 0x1C page crossed", {0x1C, 0xFF, 0x60}, r, {}, r, {}, 0x8003, 5},
        {"unimplemented 0xA7", {0xA7, 0x10}, r, {}, r, {{0x0010, 0x00}}, 0x8001, 0},
        {"unimplemented 0x02", {0x02}, r, {}, r, {}, 0x8001, 0},
        {"unimplemented 0x9C", {0x9C, 0x00, 0x60}, r, {}, r, {{0x6001, 0x00}}, 0x8001, 0},
    });
}

// One instruction's expected bus log; x loads the X register.
struct logCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t x;
    std::vector<mem> before;
    // Accesses in order as kind, address, value and data-read flag. Zero-page reads, such as the
    // (zp,X) pointer, are absent from the expected logs, while stack writes in page one appear.
    std::vector<busAccess> log;
};

// Absolute operands are read high byte first, $8002 before $8001, and the effective address is
// read once with no read at a partial address. BRK likewise reads $FFFF before $FFFE. A is $11, so
// the STA case writes $11.
TEST_F(cpuInstructions, busAccessOrder) {
    const logCase cases[] = {
        {"LDA immediate is a data read", {0xA9, 0x05}, 0, {}, {{'r', 0x8000, 0xA9, false}, {'r', 0x8001, 0x05, true}}},
        {"CMP immediate is not", {0xC9, 0x05}, 0, {}, {{'r', 0x8000, 0xC9, false}, {'r', 0x8001, 0x05, false}}},
        {"LDA abs,X: high byte first, no partial address", {0xBD, 0xF0, 0x60}, 0x20, {{0x6110, 0x3C}},
         {{'r', 0x8000, 0xBD, false}, {'r', 0x8002, 0x60, false}, {'r', 0x8001, 0xF0, false}, {'r', 0x6110, 0x3C, true}}},
        {"LDA (zp,X)", {0xA1, 0x10}, 0, {{0x0010, 0x00}, {0x0011, 0x60}, {0x6000, 0x01}},
         {{'r', 0x8000, 0xA1, false}, {'r', 0x8001, 0x10, false}, {'r', 0x6000, 0x01, true}}},
        {"STA abs writes once", {0x8D, 0x10, 0x60}, 0, {},
         {{'r', 0x8000, 0x8D, false}, {'r', 0x8002, 0x60, false}, {'r', 0x8001, 0x10, false}, {'w', 0x6010, 0x11, false}}},
        {"INC abs reads once, writes once", {0xEE, 0x00, 0x60}, 0, {{0x6000, 0x41}},
         {{'r', 0x8000, 0xEE, false}, {'r', 0x8002, 0x60, false}, {'r', 0x8001, 0x00, false},
          {'r', 0x6000, 0x41, false}, {'w', 0x6000, 0x42, false}}},
        {"ASL abs,X", {0x1E, 0x00, 0x60}, 1, {{0x6001, 0x81}},
         {{'r', 0x8000, 0x1E, false}, {'r', 0x8002, 0x60, false}, {'r', 0x8001, 0x00, false},
          {'r', 0x6001, 0x81, false}, {'w', 0x6001, 0x02, false}}},
        {"JSR pushes before reading its target", {0x20, 0x00, 0x90}, 0, {},
         {{'r', 0x8000, 0x20, false}, {'w', 0x01FD, 0x80, false}, {'w', 0x01FC, 0x02, false},
          {'r', 0x8002, 0x90, false}, {'r', 0x8001, 0x00, false}}},
        {"BRK", {0x00}, 0, {{0xFFFE, 0x22}, {0xFFFF, 0xA0}},
         {{'r', 0x8000, 0x00, false}, {'w', 0x01FD, 0x80, false}, {'w', 0x01FC, 0x02, false},
          {'w', 0x01FB, 0x30, false}, {'r', 0xFFFF, 0xA0, false}, {'r', 0xFFFE, 0x22, false}}},
        {"JMP indirect reads the pointer low byte first", {0x6C, 0xFF, 0x60}, 0, {{0x60FF, 0x34}, {0x6000, 0x92}},
         {{'r', 0x8000, 0x6C, false}, {'r', 0x8001, 0xFF, false}, {'r', 0x8002, 0x60, false},
          {'r', 0x6000, 0x92, false}, {'r', 0x60FF, 0x34, false}}},
        {"absolute,X NOP reads only its operand", {0x1C, 0xFF, 0x60}, 1, {},
         {{'r', 0x8000, 0x1C, false}, {'r', 0x8002, 0x60, false}, {'r', 0x8001, 0xFF, false}}},
        {"absolute NOP reads nothing", {0x0C, 0x00, 0x60}, 0, {}, {{'r', 0x8000, 0x0C, false}}},
        {"immediate NOP reads nothing", {0x80, 0x05}, 0, {}, {{'r', 0x8000, 0x80, false}}},
        {"branch not taken skips its offset", {0xF0, 0x05}, 0, {}, {{'r', 0x8000, 0xF0, false}}},
        {"branch taken reads its offset", {0xD0, 0x05}, 0, {}, {{'r', 0x8000, 0xD0, false}, {'r', 0x8001, 0x05, false}}},
        {"unimplemented opcode reads nothing", {0xA7, 0x10}, 0, {}, {{'r', 0x8000, 0xA7, false}}},
        {"one-byte instruction reads nothing more", {0xE8}, 0, {}, {{'r', 0x8000, 0xE8, false}}},
    };
    // The log is cleared after setup, so only the accesses of the single stepped instruction are
    // compared.
    for (const logCase& t : cases) {
        SCOPED_TRACE(t.name);
        clearMemory();
        setRegisters({0x11, t.x, 0, 0x20, sp});
        c.pc = 0x8000;
        for (size_t i = 0; i < t.code.size(); ++i) poke(static_cast<uint16_t>(0x8000 + i), {t.code[i]});
        for (const mem& m : t.before) poke(m.address, {m.value});
        probe->log.clear();
        step();
        EXPECT_EQ(probe->log, t.log);
    }
}

// True for the eight mnemonics whose operand is data. These are ORA, AND, EOR, ADC, LDA and SBC in
// all eight modes, formed as base plus offset (so $A0+$1D = $BD is LDA abs,X), and the listed LDX
// and LDY opcodes. CMP, BIT and stores are left out.
bool dataReadOpcode(int op) {
    for (int base : {0x00, 0x20, 0x40, 0x60, 0xA0, 0xE0})  // ORA AND EOR ADC LDA SBC
        for (int offset : {0x01, 0x05, 0x09, 0x0D, 0x11, 0x15, 0x19, 0x1D})
            if (op == base + offset) return true;
    for (int ld : {0xA2, 0xA6, 0xB6, 0xAE, 0xBE, 0xA0, 0xA4, 0xB4, 0xAC, 0xBC})  // LDX LDY
        if (op == ld) return true;
    return false;
}

// Expected unimplemented set: every opcode whose low two bits are 3, the low-nibble-2 opcodes
// except $82, $A2, $C2 and $E2, and $9C and $9E, which makes 64+12+2 = 78 opcodes.
bool unimplemented(int op) {
    if ((op & 3) == 3) return true;
    if ((op & 0x0F) == 0x02 && op != 0x82 && op != 0xA2 && op != 0xC2 && op != 0xE2) return true;
    return op == 0x9C || op == 0x9E;
}

// Every opcode with its operand at $6000 (directly or through the pointer at $0000):
// the data-read flag appears only on the data operand of the eight listed mnemonics.
TEST_F(cpuInstructions, dataReadFlagOnlyOnDataOperands) {
    // Operand bytes $00 $60 form $6000 as an absolute address, and the pointer poked at $0000 also
    // gives $6000. With X and Y zero, every non-zero-page mode therefore reaches $6000.
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op);
        clearMemory();
        setRegisters({0, 0, 0, 0x20, sp});
        poke(0x0000, {0x00, 0x60});
        poke(0x8000, {static_cast<uint8_t>(op), 0x00, 0x60});
        c.pc = 0x8000;
        probe->log.clear();
        step();
        std::vector<busAccess> flagged;
        for (const busAccess& b : probe->log)
            if (b.dataRead) flagged.push_back(b);
        bool zeroPageOperand = (op & 0x0C) == 0x04;  // zp, zp,X, zp,Y: RAM, not in the log
        if (dataReadOpcode(op) && !zeroPageOperand) {
            ASSERT_EQ(flagged.size(), 1u);
            // Immediate forms flag the operand byte at $8001: (op & $1F) == $09 selects $09, $29
            // through $E9 within the data opcodes, and $A2 and $A0 are the immediate LDX and LDY.
            // Every other data mode flags $6000.
            EXPECT_EQ(flagged[0].address, (op & 0x1F) == 0x09 || op == 0xA2 || op == 0xA0 ? 0x8001 : 0x6000);
            EXPECT_EQ(flagged[0].kind, 'r');
        } else {
            EXPECT_TRUE(flagged.empty());
        }
    }
}

// Without penalties each instruction takes its published count: baseCycles
// except the six entries that differ, and the undocumented NOPs' own counts.
TEST_F(cpuInstructions, durationsAndUnimplementedSet) {
    struct special { int op; uint32_t cycles; };
    const special published[] = {{0x40, 6}, {0x4D, 4}, {0x5D, 4}, {0x6D, 4}, {0x7D, 4}, {0x9D, 5}};
    const special nops[] = {
        {0x1A, 2}, {0x3A, 2}, {0x5A, 2}, {0x7A, 2}, {0xDA, 2}, {0xFA, 2}, {0x80, 2}, {0x82, 2}, {0x89, 2},
        {0xC2, 2}, {0xE2, 2}, {0x04, 3}, {0x44, 3}, {0x64, 3}, {0x14, 4}, {0x34, 4}, {0x54, 4}, {0x74, 4},
        {0xD4, 4}, {0xF4, 4}, {0x0C, 4}, {0x1C, 4}, {0x3C, 4}, {0x5C, 4}, {0x7C, 4}, {0xDC, 4}, {0xFC, 4}};
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op);
        // An opcode counts as unimplemented when its handler slot points at
        // cpu::unimplementedOpcode, and this must agree with unimplemented().
        bool isUnimplemented = cpu::opcodeHandlers[op] == &cpu::unimplementedOpcode;
        EXPECT_EQ(isUnimplemented, unimplemented(op));

        // Later lists win: published overrides baseCycles, and nops overrides both.
        uint32_t expected = isUnimplemented ? 0 : cpu::baseCycles[op];
        for (const special& s : published)
            if (s.op == op) expected = s.cycles;
        for (const special& s : nops)
            if (s.op == op) expected = s.cycles;
        // With all flags clear BPL, BVC, BCC and BNE are taken, to the next instruction.
        if (op == 0x10 || op == 0x50 || op == 0x90 || op == 0xD0) expected += 1;

        // Status $20 clears every flag, and the operand at $6000 and the pointer at $0000 both
        // read zero. So no indexed access crosses a page, and a taken branch's offset of 0 stays
        // on the opcode's page.
        clearMemory();
        setRegisters({0, 0, 0, 0x20, sp});
        poke(0x8000, {static_cast<uint8_t>(op), 0x00, 0x60});
        c.pc = 0x8000;
        EXPECT_EQ(step(), expected);
    }
}

}  // namespace
