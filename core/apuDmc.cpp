#include "core/apu.h"
#include "core/bus.h"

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
