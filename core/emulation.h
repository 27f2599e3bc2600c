#pragma once
#include <cstdint>

#include "core/cpu.h"
#include "core/globals.h"

// The emulation pass, shared by the game session, the ROM runner and the benchmark so
// that all of them drive the CPU, PPU, APU and mapper in the same order.

// Creates the cpu, ppu and apu in this order into their globals (needs gSysMemory).
void createGameObjects();
// Deletes the apu, ppu and cpu in this order and clears their pointers.
void destroyGameObjects();
// Power-on state for a game start: cpu, then ppu (with its overflow and hit flags and
// OAM address cleared), then apu. Needs the cartridge's mapper for the reset vector.
void resetGameObjects();

// The PPU's catch-up target for a CPU cycle count, truncated. Every 32-bit count times
// a few dots fits the 64-bit conversion, so it cannot overflow; the frame ends keep the
// counts far below where the target would pass 32 bits (states hold less than 2^24).
inline uint32_t catchUpTarget(uint32_t cycles, float dotsPerCpuCycle) {
    return static_cast<uint32_t>(static_cast<int64_t>(static_cast<float>(cycles) * dotsPerCpuCycle));
}

// The CPU step of a pass: fetch, PPU catch-up, APU and mapper catch-up, the handler
// (or nothing in a DMA stall pass), then a pending NMI. The PPU and APU may stay behind
// until something looks at them: the bus syncs them for every register access (a
// polled PPU status read may be answered from a forecast of its line instead, with
// the same result) and the frame end leaves both caught up; anything else that reads
// them between frame ends calls their sync first.
void cpuStep(float dotsPerCpuCycle = 3.0f);

// The frame end after a drawn frame, the part that does not depend on drawing: the
// frame is no longer complete, a sound device is given the frame's mix (while one plays
// the game), the three counters drop by R = 341 x floor(min(CPU
// cycles, APU cycles, dots / 3) / 341) (3R for the dots) and the mapper hears of R.
// Then a pending state load and a pending save are served, in that order. Returns R.
uint32_t frameEnd();

// The interrupt step of a pass: takes a raised IRQ unless the I flag masks it.
// Inline: it runs every pass, and the line is nearly always low.
inline void irqStep() { gCpu->irq(); }
