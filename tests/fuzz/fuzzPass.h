#pragma once
// The main loop's pass for the fuzz targets, with the bounds that tell a frame that
// never ends from a slow one.

#include <cstdint>

#include "core/cpu.h"
#include "core/emulation.h"
#include "core/globals.h"
#include "core/ppu.h"
#include "core/softwarePicture.h"

// The picture every fuzzed game draws into: one, since it is large.
inline softwarePicture& fuzzPicture() {
    static softwarePicture shared;
    return shared;
}

// One frame of CPU cycles, rounded up.
constexpr uint64_t cyclesPerFrame = 29781;

// Runs passes until a frame completes and its frame end has run; false when that takes
// more than maxFrames frames' worth of CPU cycles (or of passes, each of which should
// move the CPU on by at least one cycle).
inline bool runToFrameEnd(uint64_t maxFrames) {
    const uint64_t limit = maxFrames * cyclesPerFrame;
    uint64_t cycles = 0;
    for (uint64_t passes = 0; passes <= limit && cycles <= limit; ++passes) {
        const uint32_t before = gCpu->cycles;
        cpuStep();
        cycles += gCpu->cycles - before;
        const bool complete = gPpu->frameComplete != 0;
        if (complete) frameEnd();
        irqStep();
        if (complete) return true;
    }
    return false;
}
