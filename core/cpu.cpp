#include "core/cpu.h"

#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/sysMemory.h"

cpu::handler cpu::opcodeHandlers[256];

// Published base counts, except RTI, EOR/ADC absolute and absolute,X and STA
// absolute,X; 0 for the undocumented NOPs but 0x80, and for the opcodes that halt.
const uint8_t cpu::baseCycles[256] = {
    7, 6, 0, 8, 0, 3, 5, 5, 3, 2, 2, 2, 0, 4, 6, 6,  // 0x00
    2, 5, 0, 8, 0, 4, 6, 6, 2, 4, 0, 7, 0, 4, 7, 7,  // 0x10
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 0x20
    2, 5, 0, 8, 0, 4, 6, 6, 2, 4, 0, 7, 0, 4, 7, 7,  // 0x30
    4, 6, 0, 8, 0, 3, 5, 5, 3, 2, 2, 2, 3, 6, 6, 6,  // 0x40
    2, 5, 0, 8, 0, 4, 6, 6, 2, 4, 0, 7, 0, 0, 7, 7,  // 0x50
    6, 6, 0, 8, 0, 3, 5, 5, 4, 2, 2, 2, 5, 0, 6, 6,  // 0x60
    2, 5, 0, 8, 0, 4, 6, 6, 2, 4, 0, 7, 0, 0, 7, 7,  // 0x70
    4, 6, 0, 6, 3, 3, 3, 3, 2, 0, 2, 2, 4, 4, 4, 4,  // 0x80
    2, 6, 0, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 0, 5, 5,  // 0x90
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 0xA0
    2, 5, 0, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // 0xB0
    2, 6, 0, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // 0xC0
    2, 5, 0, 8, 0, 4, 6, 6, 2, 4, 0, 7, 0, 4, 7, 7,  // 0xD0
    2, 6, 0, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // 0xE0
    2, 5, 0, 8, 0, 4, 6, 6, 2, 4, 0, 7, 0, 4, 7, 7,  // 0xF0
};

cpu::cpu() {
    installHandlers();
    irqLine = 0;
}

void cpu::reset() {
    a = x = y = 0;
    sp = 0xFD;
    // Straight into RAM: power-on contents are not game writes the audio rules should see.
    std::memset(gSysMemory->ram, 0, sizeof gSysMemory->ram);
    gSysMemory->ram[0x08] = 0xF7;
    gSysMemory->ram[0x09] = 0xEF;
    gSysMemory->ram[0x0A] = 0xDF;
    gSysMemory->ram[0x0F] = 0xBF;
    gSysMemory->backgroundColour = 0;
    uint8_t high = busRead(0xFFFD);
    uint8_t low = busRead(0xFFFC);
    pc = static_cast<uint16_t>(high << 8 | low);
    flagV = flagN = 0;
    cycles = 0;
    dmaStall = 0;
    halted = 0;
    oddCycle = 0;
    flagC = flagZ = flagD = 0;
    flagI = 1;
}

void cpu::interrupt(uint16_t vector) {
    push(static_cast<uint8_t>(pc >> 8));
    push(static_cast<uint8_t>(pc));
    push(statusByte());
    uint8_t high = busRead(static_cast<uint16_t>(vector + 1));
    uint8_t low = busRead(vector);
    pc = static_cast<uint16_t>(high << 8 | low);
    cycles += 7;
    flagI = 1;
    oddCycle ^= 1;
}

void cpu::nmi() {
    if (!halted) interrupt(0xFFFA);
}

// A masked request is dropped: the line is raised again while the source holds it.
void cpu::serveIrqLine() {
    if (!flagI && !halted) interrupt(0xFFFE);
    irqLine = 0;
}

// The console's CPU stops on these for good; the PPU and APU run on, so frames still
// end and the window answers. The program counter stays on the opcode.
void cpu::halt(cpu& c) {
    c.halted = 1;
    c.dmaStall = 1;
    if (gLinks.writeLog) {
        char text[32];
        std::snprintf(text, sizeof text, "CPU halted at $%04X", c.pc);
        gLinks.writeLog(text);
    }
}

// After an OAM DMA one pass runs nothing; a halted CPU spends each pass on one cycle.
void cpu::stallPass() {
    if (!halted) {
        dmaStall = 0;
        return;
    }
    ++cycles;
    cyclesAfter = cycles;
    oddCycle ^= 1;
}

