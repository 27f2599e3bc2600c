#include "core/cpu.h"

// A genuine part is saved at a frame end, with the counters a frame long at most;
// anything near 2^32 would overflow the PPU's catch-up target.
static constexpr uint32_t counterLimit = 1u << 24;

void cpu::saveState(stateWriter& out) { stateFields(out); }

bool cpu::loadState(stateReader& in) {
    cpu staging = *this;
    staging.stateFields(in);
    in.check(staging.cycles < counterLimit && staging.cyclesAfter < counterLimit);
    if (!in.valid()) return false;
    *this = staging;
    // A state saved while halted holds the halting opcode in its stall.
    halted = dmaStall && opcodeHandlers[opcode] == &cpu::halt;
    return true;
}
