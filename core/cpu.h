#pragma once
#include <cstdint>

#include "core/bus.h"
#include "core/coreLinks.h"
#include "core/globals.h"
#include "core/mapper.h"
#include "core/stateIo.h"
#include "core/sysMemory.h"

// The 6502. One instruction per pass of the main loop: fetchOpcode sets the
// catch-up target, executeOpcode runs the handler and accounts its duration.
class cpu {
public:
    uint16_t pc = 0;
    uint8_t sp = 0;
    uint8_t a = 0;
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t flagC = 0;
    uint8_t flagZ = 0;
    uint8_t flagI = 0;
    uint8_t flagD = 0;  // stored, pushed and pulled; arithmetic is binary only
    uint8_t flagV = 0;
    uint8_t flagN = 0;
    uint32_t cycles = 0;
    uint8_t irqLine = 0;
    uint32_t cyclesAfter = 0;
    uint8_t dmaStall = 0;
    uint8_t oddCycle = 0;
    uint8_t opcode = 0;
    // Stopped by an opcode that halts the console: every pass is then a stall pass of
    // one cycle, and no interrupt is taken, until a reset. Derived, so not in the state.
    uint8_t halted = 0;

    // Plain functions: a call through the table needs no member-pointer adjustment.
    using handler = void (*)(cpu&);
    static handler opcodeHandlers[256];
    // How far the other chips catch up before the handler's accesses, not the duration.
    static const uint8_t baseCycles[256];

    cpu();

    void reset();
    // Inline: it runs once per pass, and the opcode nearly always comes from ROM.
    void fetchOpcode() {
        if (dmaStall) return;
        cyclesAfter = cycles;
        opcode = busRead(pc);
        cycles += baseCycles[opcode];
    }
    // The handler step of a pass: a stall pass after an OAM DMA runs nothing;
    // otherwise the handler's cycles (DMA included) advance the parity and the counter.
    void executeOpcode() {
        if (dmaStall) {
            stallPass();
            return;
        }
        uint32_t before = cyclesAfter;
        opcodeHandlers[opcode](*this);
        oddCycle = static_cast<uint8_t>((oddCycle + (cyclesAfter - before)) & 1);
        cycles = cyclesAfter;
    }
    void nmi();
    // Called once per pass: the common case, no request, is one inline test.
    void irq() {
        if (irqLine) serveIrqLine();
    }
    uint8_t statusByte() const {
        return static_cast<uint8_t>(flagN << 7 | flagV << 6 | 0x20 | flagD << 3 | flagI << 2 |
                                    flagZ << 1 | flagC);
    }

    void saveState(stateWriter& out);
    // Reads into a staging copy; commits and returns true only when the part is valid.
    bool loadState(stateReader& in);
    template <class Io> void stateFields(Io& io) {
        io.u16(pc);
        io.u8(sp);
        io.u8(a);
        io.u8(x);
        io.u8(y);
        io.flag(flagC);
        io.flag(flagZ);
        io.flag(flagI);
        io.flag(flagD);
        io.flag(flagV);
        io.flag(flagN);
        io.u32(cycles);
        io.flag(irqLine);
        io.u32(cyclesAfter);
        io.flag(dmaStall);
        io.flag(oddCycle);
        io.u8(opcode);
    }

    // The opcodes that halt the console ($02, $12, ... $F2).
    static void halt(cpu& c);

    // Addressing modes of the handler templates.
    enum mode : uint8_t {
        immediate, zeroPage, zeroPageX, zeroPageY, absolute, absoluteX, absoluteY,
        indirectX, indirectY, accumulator
    };
    using valueOperation = void (*)(cpu&, uint8_t);
    using modifyOperation = uint8_t (*)(cpu&, uint8_t);
    using impliedOperation = void (*)(cpu&);

private:
    static void installHandlers();
    void stallPass();
    // A table entry for a member handler, which is inlined into it.
    template <void (cpu::*run)()> static void invoke(cpu& c) { (c.*run)(); }

    // Code and most data come from PRG ROM: the mapper's page table serves them
    // without the bus's register decoding.
    static uint8_t busRead(uint16_t address, bool dataRead = false) {
        uint8_t value;
        if (gMapper && gMapper->prgPageRead(address, dataRead, value)) return value;
        return cpuBusRead(address, dataRead);
    }

    // Pages zero and one are always internal RAM: the bus's RAM rule without its decoding.
    static void ramWrite(uint16_t address, uint8_t value) {
        gSysMemory->ram[address] = gLinks.onRamWrite ? gLinks.onRamWrite(address, value) : value;
    }
    void push(uint8_t value) {
        ramWrite(static_cast<uint16_t>(0x100 | sp), value);
        --sp;
    }
    uint8_t pull();
    void setStatus(uint8_t status);
    void interrupt(uint16_t vector);
    void serveIrqLine();

    uint16_t operandWord() const;
    template <uint8_t m> uint16_t operandAddress(bool& pageCrossed);
    template <uint8_t m, valueOperation operation, bool dataRead> void readInstruction();
    template <uint8_t m, uint8_t (*value)(cpu&)> void storeInstruction();
    template <uint8_t m, uint8_t (*value)(cpu&)> void highByteStore();
    template <uint8_t m, modifyOperation operation> void modifyInstruction();
    template <impliedOperation operation> void impliedInstruction();
    template <uint8_t cpu::*flag, uint8_t takenWhen> void branchInstruction();
    template <uint8_t m> void skipInstruction();
    void pha();
    void php();
    void pla();
    void plp();
    void jmpAbsolute();
    void jmpIndirect();
    void jsr();
    void rts();
    void rti();
    void brk();
};
