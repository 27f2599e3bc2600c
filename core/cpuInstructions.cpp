/*
 * Implements the 6502 opcodes as handlers that cpu::installHandlers stores in the shared static
 * table, which executeOpcode calls once per pass. Most handlers are template instances built from
 * an addressing mode and a small operation function. The template finds the operand through the
 * mode, runs the operation on the registers and flags, then advances pc by the instruction's
 * length and adds the instruction's full duration to cyclesAfter. Zero-page and stack traffic goes
 * straight to internal RAM, other reads through busRead and writes through cpuBusWrite or
 * cpuBusModify. Handlers never set cycles themselves; executeOpcode turns the growth of
 * cyclesAfter into the new count and parity.
 */
#include "core/bus.h"
#include "core/cpu.h"
#include "core/globals.h"
#include "core/mapper.h"
#include "core/sysMemory.h"

// Each handler decodes its own mode inline: the templates below are instantiated
// once per mnemonic and mode, so opcodes of the same meaning share one handler.

namespace {

// Bytes the instruction occupies, opcode included: immediate, the zero-page modes and both
// indirect modes take one operand byte. Implied handlers add their single byte themselves.
constexpr uint16_t instructionLength(uint8_t m) {
    switch (m) {
    case cpu::accumulator: return 1;
    case cpu::absolute:
    case cpu::absoluteX:
    case cpu::absoluteY: return 3;
    default: return 2;
    }
}

// Duration of a read instruction before the page-crossing penalty; zero page,X/Y, absolute and
// absolute,X/Y fall to 4. For example LDA (zp),Y crossing a page takes 5 + 1 = 6.
constexpr uint32_t readCycles(uint8_t m) {
    switch (m) {
    case cpu::immediate: return 2;
    case cpu::zeroPage: return 3;
    case cpu::indirectX: return 6;
    case cpu::indirectY: return 5;
    default: return 4;
    }
}

// Stores pay no page penalty: the indexed absolute modes always take 5 and both indirect modes 6,
// crossing or not.
constexpr uint32_t storeCycles(uint8_t m) {
    switch (m) {
    case cpu::zeroPage: return 3;
    case cpu::absoluteX:
    case cpu::absoluteY: return 5;
    case cpu::indirectX:
    case cpu::indirectY: return 6;
    default: return 4;
    }
}

// Read-modify-write durations, also with no page penalty; the indirect and absolute,Y modes are
// reached only by the combined undocumented opcodes. INC abs,X is always 7.
constexpr uint32_t modifyCycles(uint8_t m) {
    switch (m) {
    case cpu::accumulator: return 2;
    case cpu::zeroPage: return 5;
    case cpu::absoluteX:
    case cpu::absoluteY: return 7;
    case cpu::indirectX:
    case cpu::indirectY: return 8;
    default: return 6;
    }
}

// Durations of the undocumented NOPs by mode; zero page,X, absolute and absolute,X take 4, the
// last plus 1 when its index crosses a page.
constexpr uint32_t skipCycles(uint8_t m) {
    switch (m) {
    case cpu::immediate: return 2;
    case cpu::zeroPage: return 3;
    default: return 4;
    }
}

// Z when the value is 0, N copied from bit 7; 0x80 gives Z=0, N=1.
inline void setZN(cpu& c, uint8_t value) {
    c.flagZ = value == 0;
    c.flagN = value >> 7;
}

void lda(cpu& c, uint8_t v) { setZN(c, c.a = v); }
void ldx(cpu& c, uint8_t v) { setZN(c, c.x = v); }
void ldy(cpu& c, uint8_t v) { setZN(c, c.y = v); }
void ora(cpu& c, uint8_t v) { setZN(c, c.a |= v); }
void andOp(cpu& c, uint8_t v) { setZN(c, c.a &= v); }
void eor(cpu& c, uint8_t v) { setZN(c, c.a ^= v); }

// Binary add with carry; flagD is ignored. V is set when both inputs differ in sign from the
// result: 0x50 + 0x50 with C=0 gives 0xA0, C=0, V=1, N=1.
void adc(cpu& c, uint8_t v) {
    unsigned sum = c.a + v + c.flagC;
    uint8_t result = static_cast<uint8_t>(sum);
    c.flagC = sum > 0xFF;
    c.flagV = ((c.a ^ result) & (v ^ result)) >> 7;
    setZN(c, c.a = result);
}

// Works in signed int so a borrow shows as a negative difference: 0x10 - 0x20 with C=1 gives -16,
// stored as 0xF0 with C=0. V is set when A and v differ in sign and the result's sign differs from
// A's.
void sbc(cpu& c, uint8_t v) {
    int difference = c.a - v - (1 - c.flagC);
    uint8_t result = static_cast<uint8_t>(difference);
    c.flagC = difference >= 0;
    c.flagV = ((c.a ^ result) & (c.a ^ v)) >> 7;
    setZN(c, c.a = result);
}

// C when reg >= v unsigned, Z when equal, N from bit 7 of the 8-bit difference; reg 0x01 against
// 0x02 gives C=0, Z=0, N=1 from 0xFF. No register changes.
inline void compare(cpu& c, uint8_t reg, uint8_t v) {
    c.flagC = reg >= v;
    c.flagZ = reg == v;
    c.flagN = static_cast<uint8_t>(reg - v) >> 7;
}

void cmp(cpu& c, uint8_t v) { compare(c, c.a, v); }
void cpx(cpu& c, uint8_t v) { compare(c, c.x, v); }
void cpy(cpu& c, uint8_t v) { compare(c, c.y, v); }

// Z tests A AND v, but N and V come straight from bits 7 and 6 of the memory value, not from the
// AND.
void bit(cpu& c, uint8_t v) {
    c.flagZ = (c.a & v) == 0;
    c.flagN = v >> 7;
    c.flagV = (v >> 6) & 1;
}

// The shifts return the new value for the caller to store in A or memory; the bit shifted out
// becomes C.
uint8_t asl(cpu& c, uint8_t v) {
    c.flagC = v >> 7;
    uint8_t r = static_cast<uint8_t>(v << 1);
    setZN(c, r);
    return r;
}

uint8_t lsr(cpu& c, uint8_t v) {
    c.flagC = v & 1;
    uint8_t r = v >> 1;
    setZN(c, r);
    return r;
}

// The old carry enters bit 0 before the new carry is taken from bit 7: v=0x80 with C=1 gives 0x01
// and C=1.
uint8_t rol(cpu& c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v << 1 | c.flagC);
    c.flagC = v >> 7;
    setZN(c, r);
    return r;
}

// The old carry enters bit 7: v=0x01 with C=0 gives 0x00, C=1 and Z=1.
uint8_t ror(cpu& c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v >> 1 | c.flagC << 7);
    c.flagC = v & 1;
    setZN(c, r);
    return r;
}

// INC and DEC wrap in 8 bits and leave C alone: 0xFF + 1 gives 0 with Z=1.
uint8_t inc(cpu& c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v + 1);
    setZN(c, r);
    return r;
}

uint8_t dec(cpu& c, uint8_t v) {
    uint8_t r = static_cast<uint8_t>(v - 1);
    setZN(c, r);
    return r;
}

void tax(cpu& c) { setZN(c, c.x = c.a); }
void tay(cpu& c) { setZN(c, c.y = c.a); }
void txa(cpu& c) { setZN(c, c.a = c.x); }
void tya(cpu& c) { setZN(c, c.a = c.y); }
// TSX sets Z and N; TXS on the next line is the one transfer that sets no flags.
void tsx(cpu& c) { setZN(c, c.x = c.sp); }
void txs(cpu& c) { c.sp = c.x; }
// Register steps wrap in 8 bits: INX with X=0xFF leaves 0 and Z=1.
void inx(cpu& c) { setZN(c, ++c.x); }
void iny(cpu& c) { setZN(c, ++c.y); }
void dex(cpu& c) { setZN(c, --c.x); }
void dey(cpu& c) { setZN(c, --c.y); }
void clc(cpu& c) { c.flagC = 0; }
void sec(cpu& c) { c.flagC = 1; }
void cli(cpu& c) { c.flagI = 0; }
void sei(cpu& c) { c.flagI = 1; }
void clv(cpu& c) { c.flagV = 0; }
void cld(cpu& c) { c.flagD = 0; }
void sed(cpu& c) { c.flagD = 1; }
void nop(cpu&) {}

// The stable undocumented opcodes. The combined ones modify memory as ASL, ROL, LSR,
// ROR, DEC or INC do, then combine the result into the accumulator.
template <cpu::modifyOperation modify, cpu::valueOperation combine> uint8_t combined(cpu& c, uint8_t v) {
    const uint8_t r = modify(c, v);
    combine(c, r);
    return r;
}
// The combine step sees the modified value and the carry the modify step left, so SLO with v=0x81
// stores 0x02 and keeps C=1 through ORA, RRA's add uses the bit ROR shifted out, and DCP and ISC
// end with the compare's or subtraction's flags.
constexpr cpu::modifyOperation slo = combined<asl, ora>;
constexpr cpu::modifyOperation rla = combined<rol, andOp>;
constexpr cpu::modifyOperation sre = combined<lsr, eor>;
constexpr cpu::modifyOperation rra = combined<ror, adc>;
constexpr cpu::modifyOperation dcp = combined<dec, cmp>;
constexpr cpu::modifyOperation isc = combined<inc, sbc>;

// One value loaded into both A and X.
void lax(cpu& c, uint8_t v) { setZN(c, c.a = c.x = v); }
// ANC also copies the result's bit 7 into C.
void anc(cpu& c, uint8_t v) {
    andOp(c, v);
    c.flagC = c.flagN;
}
// ALR ANDs then shifts A right, the AND's bit 0 going to C: A=0x03, v=0x01 gives A=0, C=1, Z=1.
void alr(cpu& c, uint8_t v) { c.a = lsr(c, static_cast<uint8_t>(c.a & v)); }
// The carry comes from bit 6 of the result and the overflow from bits 6 and 5.
void arr(cpu& c, uint8_t v) {
    // The old carry enters bit 7 of the shifted AND: A=0xFF, v=0xFF, C=1 gives 0xFF with C=1 and
    // V=0.
    setZN(c, c.a = static_cast<uint8_t>((c.a & v) >> 1 | c.flagC << 7));
    c.flagC = (c.a >> 6) & 1;
    c.flagV = ((c.a >> 6) ^ (c.a >> 5)) & 1;
}
// AXS subtracts v from A AND X into X with no borrow in, flags set as a compare: A=0x0F, X=0xFF,
// v=0x10 gives X=0xFF, C=0, N=1.
void axs(cpu& c, uint8_t v) {
    const uint8_t ax = c.a & c.x;
    compare(c, ax, v);
    c.x = static_cast<uint8_t>(ax - v);
}
// The unstable ones take the magic constants most consoles show.
void ane(cpu& c, uint8_t v) { setZN(c, c.a = (c.a | 0xEE) & c.x & v); }
void lxa(cpu& c, uint8_t v) { setZN(c, c.a = c.x = (c.a | 0xFF) & v); }
// LAS ANDs the value with the stack pointer and puts the result in A, X and SP.
void las(cpu& c, uint8_t v) { setZN(c, c.a = c.x = c.sp = v & c.sp); }

// Value sources for the store templates; regAX serves SAX and SHA.
uint8_t regA(cpu& c) { return c.a; }
uint8_t regX(cpu& c) { return c.x; }
uint8_t regY(cpu& c) { return c.y; }
uint8_t regAX(cpu& c) { return c.a & c.x; }
// SHS also leaves A AND X in the stack pointer.
uint8_t stackAX(cpu& c) { return c.sp = c.a & c.x; }

// Page zero is always internal RAM.
inline uint8_t zeroPageRead(uint8_t address) { return gSysMemory->ram[address]; }

// A zero-page pointer's high byte comes from the next byte of page zero, read first.
inline uint16_t zeroPagePointer(uint8_t p) {
    uint8_t high = zeroPageRead(static_cast<uint8_t>(p + 1));
    uint8_t low = zeroPageRead(p);
    return static_cast<uint16_t>(high << 8 | low);
}

// Adds the 8-bit index and reports whether the high byte changed, the condition for the one-cycle
// penalty: 0x12F0 + 0x20 = 0x1310 crosses.
inline uint16_t indexed(uint16_t base, uint8_t index, bool& pageCrossed) {
    uint16_t address = static_cast<uint16_t>(base + index);
    pageCrossed = (address ^ base) & 0xFF00;
    return address;
}

}  // namespace

// Two-byte operands are read high byte first.
inline uint16_t cpu::operandWord() const {
    uint8_t high = busRead(static_cast<uint16_t>(pc + 2));
    uint8_t low = busRead(static_cast<uint16_t>(pc + 1));
    return static_cast<uint16_t>(high << 8 | low);
}

// Effective address for mode m, with pc still on the opcode. Zero-page indexing wraps within page
// zero, so 0xF0 with X=0x20 gives 0x0010; only absolute,X, absolute,Y and (zp),Y can set
// pageCrossed. Callers handle immediate and accumulator themselves and never pass them here.
template <uint8_t m> uint16_t cpu::operandAddress(bool& pageCrossed) {
    pageCrossed = false;
    const uint16_t operand = static_cast<uint16_t>(pc + 1);
    if constexpr (m == zeroPage) return busRead(operand);
    if constexpr (m == zeroPageX) return static_cast<uint8_t>(busRead(operand) + x);
    if constexpr (m == zeroPageY) return static_cast<uint8_t>(busRead(operand) + y);
    if constexpr (m == absolute) return operandWord();
    if constexpr (m == absoluteX) return indexed(operandWord(), x, pageCrossed);
    if constexpr (m == absoluteY) return indexed(operandWord(), y, pageCrossed);
    // (zp,X) adds X before the pointer is read, wrapping in page zero; (zp),Y adds Y after, so
    // only it can cross a page.
    if constexpr (m == indirectX) return zeroPagePointer(static_cast<uint8_t>(busRead(operand) + x));
    if constexpr (m == indirectY) return indexed(zeroPagePointer(busRead(operand)), y, pageCrossed);
}

// Zero-page modes read RAM directly by the low byte; the other modes pass dataRead to busRead. pc
// moves only after the operand is found, since every operand address is taken from the opcode's
// pc.
template <uint8_t m, cpu::valueOperation operation, bool dataRead> void cpu::readInstruction() {
    bool pageCrossed = false;
    uint8_t value;
    if constexpr (m == immediate)
        value = busRead(static_cast<uint16_t>(pc + 1), dataRead);
    else if constexpr (m == zeroPage || m == zeroPageX || m == zeroPageY)
        value = zeroPageRead(static_cast<uint8_t>(operandAddress<m>(pageCrossed)));
    else
        value = busRead(operandAddress<m>(pageCrossed), dataRead);
    operation(*this, value);
    pc += instructionLength(m);
    // LDA abs,Y crossing a page takes 4 + 1 = 5.
    cyclesAfter += readCycles(m) + pageCrossed;
}

// The write comes before the cycles are added: an OAM DMA started here counts from
// the parity at the start of the store.
template <uint8_t m, uint8_t (*value)(cpu&)> void cpu::storeInstruction() {
    bool pageCrossed;
    uint16_t address = operandAddress<m>(pageCrossed);
    // Zero-page stores skip the bus decoding through ramWrite, which still passes the value
    // through the onRamWrite hook when one is set.
    if constexpr (m == zeroPage || m == zeroPageX || m == zeroPageY)
        ramWrite(address, value(*this));
    else
        cpuBusWrite(address, value(*this));
    pc += instructionLength(m);
    cyclesAfter += storeCycles(m);
}

// SHA, SHS, SHX and SHY store the value AND the base address's high byte + 1; when
// the index crosses a page, that value also becomes the address's high byte.
template <uint8_t m, uint8_t (*value)(cpu&)> void cpu::highByteStore() {
    uint16_t base;
    if constexpr (m == indirectY)
        base = zeroPagePointer(busRead(static_cast<uint16_t>(pc + 1)));
    else
        base = operandWord();
    // X indexes only the absolute,X form; absolute,Y and (zp),Y use Y.
    uint16_t address = static_cast<uint16_t>(base + (m == absoluteX ? x : y));
    // value is called once, so SHS sets the stack pointer once.
    const uint8_t stored = static_cast<uint8_t>(value(*this) & ((base >> 8) + 1));
    // Register value 0x0F, base 0x12F0, Y=0x20: stored is 0x0F AND 0x13 = 0x03, and the crossed
    // address 0x1310 becomes 0x0310.
    if ((address ^ base) & 0xFF00) address = static_cast<uint16_t>(stored << 8 | (address & 0xFF));
    cpuBusWrite(address, stored);
    pc += instructionLength(m);
    cyclesAfter += storeCycles(m);
}

// One read, then the writes: cartridge space hears the old value and then the new one,
// as on the console; RAM and the registers hear only the new one.
template <uint8_t m, cpu::modifyOperation operation> void cpu::modifyInstruction() {
    if constexpr (m == accumulator) {
        a = operation(*this, a);
    } else {
        bool pageCrossed;
        uint16_t address = operandAddress<m>(pageCrossed);
        // Only zero page and zero page,X are listed because no modify opcode installed below uses
        // zero page,Y.
        if constexpr (m == zeroPage || m == zeroPageX) {
            ramWrite(address, operation(*this, zeroPageRead(static_cast<uint8_t>(address))));
        } else {
            // operation runs before cpuBusModify is entered, so the flags and the new value are
            // fixed whatever the bus does with the two writes.
            const uint8_t old = busRead(address);
            cpuBusModify(address, old, operation(*this, old));
        }
    }
    pc += instructionLength(m);
    cyclesAfter += modifyCycles(m);
}

// Every implied opcode built from this template is one byte and two cycles.
template <cpu::impliedOperation operation> void cpu::impliedInstruction() {
    operation(*this);
    pc += 1;
    cyclesAfter += 2;
}

// The page penalty compares the target with the branch's own opcode address.
template <uint8_t cpu::*flag, uint8_t takenWhen> void cpu::branchInstruction() {
    // Not taken: skip opcode and offset in 2 cycles. Taken: 3, or 4 when the target's page differs
    // from the opcode's.
    if (this->*flag != takenWhen) {
        pc += 2;
        cyclesAfter += 2;
        return;
    }
    // The offset is signed: 0xFE is -2, so the target is the branch itself; a branch at 0x10F0
    // with offset 0x20 reaches 0x1112, another page, and takes 4.
    int8_t offset = static_cast<int8_t>(busRead(static_cast<uint16_t>(pc + 1)));
    uint16_t target = static_cast<uint16_t>(pc + 2 + offset);
    cyclesAfter += ((target ^ pc) & 0xFF00) ? 4 : 3;
    pc = target;
}

// Undocumented NOPs: only the absolute,X form reads its operand, to find the page crossing.
template <uint8_t m> void cpu::skipInstruction() {
    uint32_t penalty = 0;
    if constexpr (m == absoluteX) {
        bool pageCrossed;
        operandAddress<m>(pageCrossed);
        penalty = pageCrossed;
    }
    pc += instructionLength(m);
    // NOP $20FF,X with X=1 reaches 0x2100, so it takes 4 + 1 = 5.
    cyclesAfter += skipCycles(m) + penalty;
}

// The stack is page one of internal RAM.
inline uint8_t cpu::pull() {
    ++sp;
    return gSysMemory->ram[0x100 | sp];
}

// Bits 4 and 5 of a pulled byte are dropped: statusByte always rebuilds bit 5, and only PHP and
// BRK add bit 4.
void cpu::setStatus(uint8_t status) {
    flagC = status & 1;
    flagZ = (status >> 1) & 1;
    flagI = (status >> 2) & 1;
    flagD = (status >> 3) & 1;
    flagV = (status >> 6) & 1;
    flagN = status >> 7;
}

void cpu::pha() {
    push(a);
    pc += 1;
    cyclesAfter += 3;
}

// PHP pushes with bit 4 set; interrupt pushes without it.
void cpu::php() {
    push(statusByte() | 0x10);
    pc += 1;
    cyclesAfter += 3;
}

void cpu::pla() {
    setZN(*this, a = pull());
    pc += 1;
    cyclesAfter += 4;
}

void cpu::plp() {
    setStatus(pull());
    pc += 1;
    cyclesAfter += 4;
}

// pc is replaced outright, so no length is added.
void cpu::jmpAbsolute() {
    pc = operandWord();
    cyclesAfter += 3;
}

// The pointer's high byte never carries into the next page.
void cpu::jmpIndirect() {
    uint8_t pointerLow = busRead(static_cast<uint16_t>(pc + 1));
    uint8_t pointerHigh = busRead(static_cast<uint16_t>(pc + 2));
    uint16_t page = static_cast<uint16_t>(pointerHigh << 8);
    uint8_t high = busRead(static_cast<uint16_t>(page | static_cast<uint8_t>(pointerLow + 1)));
    uint8_t low = busRead(static_cast<uint16_t>(page | pointerLow));
    pc = static_cast<uint16_t>(high << 8 | low);
    cyclesAfter += 5;
}

// Pushes the address of its own last byte, pc+2, high byte first; RTS adds the missing 1. JSR at
// 0x8000 pushes 0x8002. The pushes leave pc alone, so the operand is still read from the opcode's
// pc.
void cpu::jsr() {
    uint16_t lastByte = static_cast<uint16_t>(pc + 2);
    push(static_cast<uint8_t>(lastByte >> 8));
    push(static_cast<uint8_t>(lastByte));
    pc = operandWord();
    cyclesAfter += 6;
}

// Pulls low then high, the reverse of JSR's pushes, and adds 1: a pulled 0x8002 resumes at 0x8003.
void cpu::rts() {
    uint8_t low = pull();
    uint8_t high = pull();
    pc = static_cast<uint16_t>((high << 8 | low) + 1);
    cyclesAfter += 6;
}

// Pulls status, low, high, the reverse of interrupt's pushes, and resumes at the pulled address
// itself with no +1.
void cpu::rti() {
    setStatus(pull());
    uint8_t low = pull();
    uint8_t high = pull();
    pc = static_cast<uint16_t>(high << 8 | low);
    cyclesAfter += 6;
}

void cpu::brk() {
    pc += 2;
    push(static_cast<uint8_t>(pc >> 8));
    push(static_cast<uint8_t>(pc));
    push(statusByte() | 0x10);
    uint8_t high = busRead(0xFFFF);
    uint8_t low = busRead(0xFFFE);
    pc = static_cast<uint16_t>(high << 8 | low);
    flagI = 1;
    cyclesAfter += 7;
}

// Fills the static table shared by every cpu; the cpu constructor calls it, so each new cpu
// rewrites the same entries.
void cpu::installHandlers() {
    handler* t = opcodeHandlers;
    // Every opcode left over is one of the twelve that halt.
    for (int i = 0; i < 256; ++i) t[i] = &cpu::halt;

    // The eight modes shared by LDA and the arithmetic, logic and compare group.
#define MIRVO_READ_GROUP(base, op, dataRead)                                          \
    t[base + 0x09] = &invoke<&cpu::readInstruction<immediate, op, dataRead>>;         \
    t[base + 0x05] = &invoke<&cpu::readInstruction<zeroPage, op, dataRead>>;          \
    t[base + 0x15] = &invoke<&cpu::readInstruction<zeroPageX, op, dataRead>>;         \
    t[base + 0x0D] = &invoke<&cpu::readInstruction<absolute, op, dataRead>>;          \
    t[base + 0x1D] = &invoke<&cpu::readInstruction<absoluteX, op, dataRead>>;         \
    t[base + 0x19] = &invoke<&cpu::readInstruction<absoluteY, op, dataRead>>;         \
    t[base + 0x01] = &invoke<&cpu::readInstruction<indirectX, op, dataRead>>;         \
    t[base + 0x11] = &invoke<&cpu::readInstruction<indirectY, op, dataRead>>

    // Each entry sits at the group base plus the mode's offset: ADC (zp),Y is 0x60 + 0x11 = 0x71.
    MIRVO_READ_GROUP(0x00, ora, true);
    MIRVO_READ_GROUP(0x20, andOp, true);
    MIRVO_READ_GROUP(0x40, eor, true);
    MIRVO_READ_GROUP(0x60, adc, true);
    MIRVO_READ_GROUP(0xA0, lda, true);
    // CMP, like CPX, CPY, BIT and AXS, passes dataRead false; the loads and the operations that
    // change A pass true.
    MIRVO_READ_GROUP(0xC0, cmp, false);
    MIRVO_READ_GROUP(0xE0, sbc, true);
#undef MIRVO_READ_GROUP

    // LDX and LDY have five modes each, and LDX indexes zero page and absolute by Y instead of X.
    t[0xA2] = &invoke<&cpu::readInstruction<immediate, ldx, true>>;
    t[0xA6] = &invoke<&cpu::readInstruction<zeroPage, ldx, true>>;
    t[0xB6] = &invoke<&cpu::readInstruction<zeroPageY, ldx, true>>;
    t[0xAE] = &invoke<&cpu::readInstruction<absolute, ldx, true>>;
    t[0xBE] = &invoke<&cpu::readInstruction<absoluteY, ldx, true>>;
    t[0xA0] = &invoke<&cpu::readInstruction<immediate, ldy, true>>;
    t[0xA4] = &invoke<&cpu::readInstruction<zeroPage, ldy, true>>;
    t[0xB4] = &invoke<&cpu::readInstruction<zeroPageX, ldy, true>>;
    t[0xAC] = &invoke<&cpu::readInstruction<absolute, ldy, true>>;
    t[0xBC] = &invoke<&cpu::readInstruction<absoluteX, ldy, true>>;
    t[0xE0] = &invoke<&cpu::readInstruction<immediate, cpx, false>>;
    t[0xE4] = &invoke<&cpu::readInstruction<zeroPage, cpx, false>>;
    t[0xEC] = &invoke<&cpu::readInstruction<absolute, cpx, false>>;
    t[0xC0] = &invoke<&cpu::readInstruction<immediate, cpy, false>>;
    t[0xC4] = &invoke<&cpu::readInstruction<zeroPage, cpy, false>>;
    t[0xCC] = &invoke<&cpu::readInstruction<absolute, cpy, false>>;
    t[0x24] = &invoke<&cpu::readInstruction<zeroPage, bit, false>>;
    t[0x2C] = &invoke<&cpu::readInstruction<absolute, bit, false>>;

    // STX and STY have no absolute indexed forms, and STX indexes zero page by Y.
    t[0x85] = &invoke<&cpu::storeInstruction<zeroPage, regA>>;
    t[0x95] = &invoke<&cpu::storeInstruction<zeroPageX, regA>>;
    t[0x8D] = &invoke<&cpu::storeInstruction<absolute, regA>>;
    t[0x9D] = &invoke<&cpu::storeInstruction<absoluteX, regA>>;
    t[0x99] = &invoke<&cpu::storeInstruction<absoluteY, regA>>;
    t[0x81] = &invoke<&cpu::storeInstruction<indirectX, regA>>;
    t[0x91] = &invoke<&cpu::storeInstruction<indirectY, regA>>;
    t[0x86] = &invoke<&cpu::storeInstruction<zeroPage, regX>>;
    t[0x96] = &invoke<&cpu::storeInstruction<zeroPageY, regX>>;
    t[0x8E] = &invoke<&cpu::storeInstruction<absolute, regX>>;
    t[0x84] = &invoke<&cpu::storeInstruction<zeroPage, regY>>;
    t[0x94] = &invoke<&cpu::storeInstruction<zeroPageX, regY>>;
    t[0x8C] = &invoke<&cpu::storeInstruction<absolute, regY>>;

// ASL, ROL, LSR and ROR share five modes at these offsets: ROR abs,X is 0x60 + 0x1E = 0x7E.
#define MIRVO_SHIFT_GROUP(base, op)                                                   \
    t[base + 0x0A] = &invoke<&cpu::modifyInstruction<accumulator, op>>;               \
    t[base + 0x06] = &invoke<&cpu::modifyInstruction<zeroPage, op>>;                  \
    t[base + 0x16] = &invoke<&cpu::modifyInstruction<zeroPageX, op>>;                 \
    t[base + 0x0E] = &invoke<&cpu::modifyInstruction<absolute, op>>;                  \
    t[base + 0x1E] = &invoke<&cpu::modifyInstruction<absoluteX, op>>

    MIRVO_SHIFT_GROUP(0x00, asl);
    MIRVO_SHIFT_GROUP(0x20, rol);
    MIRVO_SHIFT_GROUP(0x40, lsr);
    MIRVO_SHIFT_GROUP(0x60, ror);
#undef MIRVO_SHIFT_GROUP

    t[0xE6] = &invoke<&cpu::modifyInstruction<zeroPage, inc>>;
    t[0xF6] = &invoke<&cpu::modifyInstruction<zeroPageX, inc>>;
    t[0xEE] = &invoke<&cpu::modifyInstruction<absolute, inc>>;
    t[0xFE] = &invoke<&cpu::modifyInstruction<absoluteX, inc>>;
    t[0xC6] = &invoke<&cpu::modifyInstruction<zeroPage, dec>>;
    t[0xD6] = &invoke<&cpu::modifyInstruction<zeroPageX, dec>>;
    t[0xCE] = &invoke<&cpu::modifyInstruction<absolute, dec>>;
    t[0xDE] = &invoke<&cpu::modifyInstruction<absoluteX, dec>>;

    t[0xAA] = &invoke<&cpu::impliedInstruction<tax>>;
    t[0xA8] = &invoke<&cpu::impliedInstruction<tay>>;
    t[0x8A] = &invoke<&cpu::impliedInstruction<txa>>;
    t[0x98] = &invoke<&cpu::impliedInstruction<tya>>;
    t[0xBA] = &invoke<&cpu::impliedInstruction<tsx>>;
    t[0x9A] = &invoke<&cpu::impliedInstruction<txs>>;
    t[0xE8] = &invoke<&cpu::impliedInstruction<inx>>;
    t[0xC8] = &invoke<&cpu::impliedInstruction<iny>>;
    t[0xCA] = &invoke<&cpu::impliedInstruction<dex>>;
    t[0x88] = &invoke<&cpu::impliedInstruction<dey>>;
    t[0x18] = &invoke<&cpu::impliedInstruction<clc>>;
    t[0x38] = &invoke<&cpu::impliedInstruction<sec>>;
    t[0x58] = &invoke<&cpu::impliedInstruction<cli>>;
    t[0x78] = &invoke<&cpu::impliedInstruction<sei>>;
    t[0xB8] = &invoke<&cpu::impliedInstruction<clv>>;
    t[0xD8] = &invoke<&cpu::impliedInstruction<cld>>;
    t[0xF8] = &invoke<&cpu::impliedInstruction<sed>>;
    // 0xEA and six undocumented one-byte NOPs share the two-cycle handler.
    for (int op : {0xEA, 0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA}) t[op] = &invoke<&cpu::impliedInstruction<nop>>;

    // These undocumented NOPs move pc past one or two operand bytes and read nothing, save the
    // absolute,X form.
    for (int op : {0x80, 0x82, 0x89, 0xC2, 0xE2}) t[op] = &invoke<&cpu::skipInstruction<immediate>>;
    for (int op : {0x04, 0x44, 0x64}) t[op] = &invoke<&cpu::skipInstruction<zeroPage>>;
    for (int op : {0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4}) t[op] = &invoke<&cpu::skipInstruction<zeroPageX>>;
    t[0x0C] = &invoke<&cpu::skipInstruction<absolute>>;
    for (int op : {0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC}) t[op] = &invoke<&cpu::skipInstruction<absoluteX>>;

    // The combined read-modify-write opcodes, in the seven modes of each.
#define MIRVO_COMBINED_GROUP(base, op)                                                \
    t[base + 0x03] = &invoke<&cpu::modifyInstruction<indirectX, op>>;                 \
    t[base + 0x07] = &invoke<&cpu::modifyInstruction<zeroPage, op>>;                  \
    t[base + 0x0F] = &invoke<&cpu::modifyInstruction<absolute, op>>;                  \
    t[base + 0x13] = &invoke<&cpu::modifyInstruction<indirectY, op>>;                 \
    t[base + 0x17] = &invoke<&cpu::modifyInstruction<zeroPageX, op>>;                 \
    t[base + 0x1B] = &invoke<&cpu::modifyInstruction<absoluteY, op>>;                 \
    t[base + 0x1F] = &invoke<&cpu::modifyInstruction<absoluteX, op>>

    // The combined opcodes sit 2 above the read group's offsets: DCP (zp),Y is 0xC0 + 0x13 = 0xD3.
    MIRVO_COMBINED_GROUP(0x00, slo);
    MIRVO_COMBINED_GROUP(0x20, rla);
    MIRVO_COMBINED_GROUP(0x40, sre);
    MIRVO_COMBINED_GROUP(0x60, rra);
    MIRVO_COMBINED_GROUP(0xC0, dcp);
    MIRVO_COMBINED_GROUP(0xE0, isc);
#undef MIRVO_COMBINED_GROUP

    // SAX stores A AND X without touching flags; its indexed zero-page form uses Y.
    t[0x87] = &invoke<&cpu::storeInstruction<zeroPage, regAX>>;
    t[0x97] = &invoke<&cpu::storeInstruction<zeroPageY, regAX>>;
    t[0x8F] = &invoke<&cpu::storeInstruction<absolute, regAX>>;
    t[0x83] = &invoke<&cpu::storeInstruction<indirectX, regAX>>;
    // LAX has no immediate entry here; 0xAB is LXA below.
    t[0xA7] = &invoke<&cpu::readInstruction<zeroPage, lax, true>>;
    t[0xB7] = &invoke<&cpu::readInstruction<zeroPageY, lax, true>>;
    t[0xAF] = &invoke<&cpu::readInstruction<absolute, lax, true>>;
    t[0xBF] = &invoke<&cpu::readInstruction<absoluteY, lax, true>>;
    t[0xA3] = &invoke<&cpu::readInstruction<indirectX, lax, true>>;
    t[0xB3] = &invoke<&cpu::readInstruction<indirectY, lax, true>>;
    // Operands that end in the accumulator are data reads, as AND's is; AXS compares.
    t[0x0B] = t[0x2B] = &invoke<&cpu::readInstruction<immediate, anc, true>>;
    t[0x4B] = &invoke<&cpu::readInstruction<immediate, alr, true>>;
    t[0x6B] = &invoke<&cpu::readInstruction<immediate, arr, true>>;
    t[0xCB] = &invoke<&cpu::readInstruction<immediate, axs, false>>;
    // 0xEB shares the SBC immediate handler, so this copy must come after the read groups have
    // filled 0xE9.
    t[0xEB] = t[0xE9];
    t[0x8B] = &invoke<&cpu::readInstruction<immediate, ane, true>>;
    t[0xAB] = &invoke<&cpu::readInstruction<immediate, lxa, true>>;
    t[0xBB] = &invoke<&cpu::readInstruction<absoluteY, las, true>>;
    // SHA takes A AND X, SHS the same while setting sp, SHY takes Y indexed by X and SHX takes X
    // indexed by Y.
    t[0x93] = &invoke<&cpu::highByteStore<indirectY, regAX>>;
    t[0x9F] = &invoke<&cpu::highByteStore<absoluteY, regAX>>;
    t[0x9B] = &invoke<&cpu::highByteStore<absoluteY, stackAX>>;
    t[0x9C] = &invoke<&cpu::highByteStore<absoluteX, regY>>;
    t[0x9E] = &invoke<&cpu::highByteStore<absoluteY, regX>>;

    // Each branch names its flag and the value that takes it: BPL is N=0, BMI is N=1.
    t[0x10] = &invoke<&cpu::branchInstruction<&cpu::flagN, 0>>;
    t[0x30] = &invoke<&cpu::branchInstruction<&cpu::flagN, 1>>;
    t[0x50] = &invoke<&cpu::branchInstruction<&cpu::flagV, 0>>;
    t[0x70] = &invoke<&cpu::branchInstruction<&cpu::flagV, 1>>;
    t[0x90] = &invoke<&cpu::branchInstruction<&cpu::flagC, 0>>;
    t[0xB0] = &invoke<&cpu::branchInstruction<&cpu::flagC, 1>>;
    t[0xD0] = &invoke<&cpu::branchInstruction<&cpu::flagZ, 0>>;
    t[0xF0] = &invoke<&cpu::branchInstruction<&cpu::flagZ, 1>>;

    // Stack and jump opcodes advance pc themselves or replace it.
    t[0x48] = &invoke<&cpu::pha>;
    t[0x08] = &invoke<&cpu::php>;
    t[0x68] = &invoke<&cpu::pla>;
    t[0x28] = &invoke<&cpu::plp>;
    t[0x4C] = &invoke<&cpu::jmpAbsolute>;
    t[0x6C] = &invoke<&cpu::jmpIndirect>;
    t[0x20] = &invoke<&cpu::jsr>;
    t[0x60] = &invoke<&cpu::rts>;
    t[0x40] = &invoke<&cpu::rti>;
    t[0x00] = &invoke<&cpu::brk>;
}
