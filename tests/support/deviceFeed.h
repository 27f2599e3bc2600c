#pragma once
// The emulation's side of a sound device, for tests that call the device's hook
// themselves: the sound unit runs for some samples' worth of cycles, a frame's at a
// time, and each frame end mixes what it stored into the device's cushion.

#include <algorithm>
#include <cmath>

#include "core/apu.h"

inline void emulateForDevice(apu& unit, int samples) {
    constexpr int frameSamples = 735;
    while (samples > 0) {
        const int n = std::min(samples, frameSamples);
        unit.run(unit.cycles + static_cast<uint32_t>(std::ceil(n * unit.output.cyclesPerSample)));
        mixFrameForDevice(unit);
        samples -= n;
    }
}
