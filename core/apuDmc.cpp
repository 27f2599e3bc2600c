#include <algorithm>
#include <cmath>

#include "core/apu.h"
#include "core/bus.h"

namespace {

// The device plays one stored sample a frame, as the headless tools do, while the
// cushion's fill (followed over half a second, so the bursts of a frame and a buffer do
// not count) stays between these bounds. A device whose clock runs a little fast or
// slow moves the fill by a few hundred samples a second, which takes seconds to reach
// either bound; past one, the pace moves by 1% for every 200 samples beyond it, by at
// most 1% (a sixth of a semitone), so the fill stays near the bound.
constexpr double fillFollowSeconds = 0.5;
constexpr double fillLow = dmcCushion::target - 1024;
constexpr double fillHigh = dmcCushion::target + 1536;
constexpr double pacePerSample = 5e-5;
constexpr double paceLimit = 0.01;
// More than this behind (a state load, a device that stood still): back to the target
// at once rather than at the pace's 1%.
constexpr uint32_t fillLimit = dmcCushion::target + 3072;

}  // namespace

void apu::dmcTimerExpired() {
    // With no bits left (after a reset) there is nothing to play, only a byte to fetch.
    if (!dmcSilent) {
        if (dmcBitsLeft > 0) {
            if (dmcShift & 1) {
                if (dmcLevel < 126) dmcLevel = static_cast<uint8_t>(dmcLevel + 2);
            } else if (dmcLevel > 1) {
                dmcLevel = static_cast<uint8_t>(dmcLevel - 2);
            }
            dmcShift >>= 1;
            --dmcBitsLeft;
        }
        if (dmcBitsLeft == 0) dmcNeedFetch = 1;
    }
    if (dmcNeedFetch) dmcFetch();
    dmcTimer = 0;
}

// Once a fetch finds no byte the output stays frozen until $4015 restarts the sample.
void apu::dmcFetch() {
    dmcNeedFetch = 0;
    dmcSilent = 1;
    if (dmcBytesLeft > 0) {
        dmcShift = cpuBusRead(dmcAddress);
        dmcAddress = dmcAddress == 0xFFFF ? 0x8000 : static_cast<uint16_t>(dmcAddress + 1);
        if (--dmcBytesLeft == 0) {
            if (dmcLoop) {
                dmcAddress = dmcStartAddress;
                dmcBytesLeft = dmcStartLength;
            } else if (dmcIrqEnable) {
                dmcIrqFlag = 1;
            }
        }
        dmcSilent = 0;
    }
    dmcBitsLeft = 8;
}

// Producer side of the ring: a full ring drops the new sample rather than touching
// the slots the hook may be reading. A sample period holds 40 or 41 cycles, so the sum
// is scaled to the cycles this one really held: a steady level is stored as itself,
// not as two values in turn. Only the DMC ring carries values.
void apu::storeSample() {
    // The clock holds this period's whole cycles and what the last one left, under one.
    const uint32_t held = static_cast<uint32_t>(sampleClock);
    const double mean = sampleAccumulators[apuDmcRing] * (held > 0 ? output.cyclesPerSample / held : 1.0);
    const uint32_t write = ringWriteIndex.load(std::memory_order_relaxed);
    if (write - ringReadIndex.load(std::memory_order_acquire) < apuRingSize) {
        const uint32_t slot = write % apuRingSize;
        for (int r = 0; r < apuDmcRing; ++r) sampleRings[r][slot] = 0;
        sampleRings[apuDmcRing][slot] = mean <= 0 ? 0 : mean >= 255 ? 255 : static_cast<uint8_t>(mean + 0.5);
        ringWriteIndex.store(write + 1, std::memory_order_release);
    }
    for (double& sum : sampleAccumulators) sum = 0;
}

// Consumer side, under the synthesis lock. The newest sample stays in the ring and is
// played again until another arrives.
void apu::drainDmcRing(uint8_t* out, int frames, int backlogLimit) {
    const uint32_t write = ringWriteIndex.load(std::memory_order_acquire);
    uint32_t read = ringReadIndex.load(std::memory_order_relaxed);
    uint32_t count = write - read;
    if (count > static_cast<uint32_t>(backlogLimit)) {
        read = write - static_cast<uint32_t>(backlogLimit);
        count = static_cast<uint32_t>(backlogLimit);
    }
    for (int i = 0; i < frames; ++i) {
        if (count == 0) {
            out[i] = output.heldDmcSample;
            continue;
        }
        out[i] = output.heldDmcSample = sampleRings[apuDmcRing][read % apuRingSize];
        if (count > 1) {
            ++read;
            --count;
        }
    }
    ringReadIndex.store(read, std::memory_order_release);
}

// The device's side, under the synthesis lock. The cushion plays at the pace the
// samples come in, each frame between two neighbours; when it runs dry it holds the
// last level (a silence at whatever height the DMC stood) until it is full again.
void apu::streamDmcRing(uint16_t* out, int frames) {
    dmcCushion& c = output.cushion;
    const uint32_t write = ringWriteIndex.load(std::memory_order_acquire);
    uint32_t read = ringReadIndex.load(std::memory_order_relaxed);
    for (; read != write; ++read) {
        if (c.written - c.read == dmcCushion::size) ++c.read;
        c.samples[c.written++ % dmcCushion::size] = sampleRings[apuDmcRing][read % apuRingSize];
    }
    ringReadIndex.store(read, std::memory_order_release);

    // Full again (or far behind): play from the target's fill, the oldest samples over.
    const uint32_t fill = c.written - c.read;
    if ((c.filling && fill >= dmcCushion::target) || fill > fillLimit) {
        c.filling = false;
        c.read = c.written - dmcCushion::target;
        c.between = 0;
        c.meanFill = dmcCushion::target;
    }
    const double follow = std::min(1.0, frames * output.cyclesPerSample / (fillFollowSeconds * cpuClockRate));
    c.meanFill += (static_cast<double>(c.written - c.read) - c.meanFill) * follow;
    const double beyond = c.meanFill < fillLow ? c.meanFill - fillLow : c.meanFill > fillHigh ? c.meanFill - fillHigh : 0;
    const double pace = std::clamp(1.0 + beyond * pacePerSample, 1.0 - paceLimit, 1.0 + paceLimit);
    for (int i = 0; i < frames; ++i) {
        if (c.written - c.read < 2) c.filling = true;
        if (c.filling) {
            out[i] = static_cast<uint16_t>(output.heldDmcSample << 8);
            continue;
        }
        const int from = c.samples[c.read % dmcCushion::size];
        const int to = c.samples[(c.read + 1) % dmcCushion::size];
        out[i] = static_cast<uint16_t>(from * 256 + std::lround((to - from) * c.between * 256));
        output.heldDmcSample = static_cast<uint8_t>(from);
        c.between += pace;
        while (c.between >= 1) {
            c.between -= 1;
            ++c.read;
        }
    }
}
