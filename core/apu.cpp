#include "core/apu.h"

#include <algorithm>
#include <iterator>

#include "core/coreLinks.h"
#include "core/cpu.h"
#include "core/globals.h"

namespace {

const uint8_t lengthValues[32] = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                                  12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};
const uint8_t dutyValues[4][8] = {
    {0, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 1, 1, 1, 0, 0, 0}, {1, 0, 0, 1, 1, 1, 1, 1}};
const uint16_t noisePeriods[16] = {4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068};
// In DMC clocks, which come every second CPU cycle.
const uint16_t dmcRates[16] = {214, 190, 170, 160, 143, 127, 113, 107, 95, 80, 71, 64, 53, 42, 36, 27};

// Frame-sequencer step positions; five-step mode adds the last one.
constexpr int32_t step1 = 7456, step2 = 14912, step3 = 22370, step4 = 29828, step5 = 37280;

// Cycles from a sequencer count to the next count at which run has more to do than
// the DMC and the sample clock: a step of the mode, or -1 where a paused track may resume.
inline uint32_t quietCycles(int32_t counter, bool fiveStep) {
    if (counter < 0) return static_cast<uint32_t>(-1 - static_cast<int64_t>(counter));
    const int32_t next = counter <= step1   ? step1
                         : counter <= step2 ? step2
                         : counter <= step3 ? step3
                         : fiveStep         ? step5
                                            : step4;
    return counter <= next ? static_cast<uint32_t>(next - counter) : UINT32_MAX;
}

// n cycles with no sample store among them. Each addition rounds on its own, as the
// cycle-by-cycle sums did, so the repeats can neither merge into a product nor change
// order.
inline void addCycles(double& clock, double& sum, double share, uint32_t n) {
    for (; n > 0; --n) {
        sum += share;
        clock += 1.0;
    }
}

}  // namespace

apu::apu() {
    std::copy(std::begin(lengthValues), std::end(lengthValues), lengthTable);
    std::copy(&dutyValues[0][0], &dutyValues[0][0] + 32, &dutyTable[0][0]);
    for (int i = 0; i < 32; ++i) triangleTable[i] = static_cast<uint8_t>(i < 16 ? i : 31 - i);
    std::copy(std::begin(noisePeriods), std::end(noisePeriods), noisePeriodTable);
    std::copy(std::begin(dmcRates), std::end(dmcRates), dmcRateTable);
    dmcNeedFetch = 1;
    prepareApuOutput(*this);
}

void apu::reset() {
    std::lock_guard<std::mutex> guard(synthesisMutex);
    for (uint8_t index = 0; index <= 0x13; ++index) applyRegister(index, 0);
    applyStatus(0);
    frameIrqFlag = 0;
    sequencerCounter = -2;
    fiveStepMode = 0;
    irqInhibit = 0;
    noiseShift = 1;
    pulse1Envelope.decay = pulse2Envelope.decay = noiseEnvelope.decay = 0;
    dmcLevel = 0;
    dmcShift = 0;
    dmcBitsLeft = 0;
    pulse1Sweep.target = pulse2Sweep.target = 0;
    cycles = 0;
    pendingTarget = 0;
    knownEventCycle = 0;
}

// Cycles to the next event cycle. The DMC timer counts on even cycles and wraps at
// 16 bits before it compares.
inline uint32_t apu::quietSpan() const {
    const uint32_t sequencerQuiet = quietCycles(sequencerCounter, fiveStepMode);
    if (!dmcEnabled) return sequencerQuiet;
    const uint16_t first = static_cast<uint16_t>(dmcTimer + 1);
    const uint32_t laterClocks = first >= dmcPeriod ? 0 : static_cast<uint32_t>(dmcPeriod - first);
    return std::min(sequencerQuiet, (cycles & 1) + 2 * laterClocks);
}

uint32_t apu::eventCycle() const {
    const uint32_t quiet = quietSpan();
    return quiet < UINT32_MAX - cycles ? cycles + quiet : UINT32_MAX;
}

inline void apu::clockCycle() {
    if ((cycles & 1) == 0) clockDmc();
    sampleAccumulators[apuDmcRing] += dmcCycleShare();
    sampleClock += 1.0;
    if (sampleClock >= output.cyclesPerSample) {
        storeSample();
        sampleClock -= output.cyclesPerSample;
    }
}

// Runs from cycles towards stop through cycles that hold no event, so the DMC level and
// its table entry stay fixed, and stops early after a cycle that makes a sample due:
// the caller stores it, which keeps this loop free of calls.
inline void apu::accumulateSpan(uint32_t stop) {
    const double perSample = output.cyclesPerSample;
    const double share = dmcCycleShare();
    double clock = sampleClock;
    double sum = sampleAccumulators[apuDmcRing];
    const uint32_t start = cycles;
    const uint32_t room = stop - start;
    // Steps that keep the clock a whole cycle short of the period need no test: their
    // rounding is far smaller than that margin.
    const double gap = perSample - clock - 1.0;
    uint32_t n = room <= gap ? room : gap >= 1.0 ? static_cast<uint32_t>(gap) : 0;
    addCycles(clock, sum, share, n);
    while (n < room) {
        sum += share;
        clock += 1.0;
        ++n;
        if (clock >= perSample) break;
    }
    sampleClock = clock;
    sampleAccumulators[apuDmcRing] = sum;
    if (dmcEnabled) dmcTimer = static_cast<uint16_t>(dmcTimer + (n + (~start & 1)) / 2);
    cycles = start + n;
    // Nothing in the DMC or the sample clock reads the sequencer count.
    sequencerCounter += static_cast<int32_t>(n);
}

void apu::storeDueSample() {
    storeSample();
    sampleClock -= output.cyclesPerSample;
}

// An event cycle, the way every cycle once went. Off the steps of its mode the
// sequencer does nothing.
void apu::runEventCycle() {
    if (sequencerCounter >= 0) frameSequencerStep();
    clockCycle();
    if (sequencerCounter == -1 && gLinks.channelFinished && gLinks.resumeTrack &&
        gLinks.channelFinished->load(std::memory_order_relaxed))
        gLinks.resumeTrack();
    ++cycles;
    ++sequencerCounter;
}

// Quiet stretches go in bulk, event cycles one at a time.
void apu::runCycles(uint32_t targetCycles) {
    while (cycles < targetCycles) {
        const uint32_t quiet = std::min(targetCycles - cycles, quietSpan());
        if (quiet == 0) {
            runEventCycle();
            continue;
        }
        accumulateSpan(cycles + quiet);
        if (sampleClock >= output.cyclesPerSample) storeDueSample();
    }
}

void apu::run(uint32_t targetCycles) {
    runCycles(targetCycles);
    raiseIrqLine();
}

void apu::advancePastKnownEvent(uint32_t target) {
    if (target > eventCycle()) runCycles(target);
    knownEventCycle = eventCycle();
    raiseIrqLine();
}

// The pending cycles are quiet ones: they set no IRQ flag, so the line needs no update.
void apu::sync() {
    if (pendingTarget > cycles) runCycles(pendingTarget);
    pendingTarget = cycles;
    knownEventCycle = 0;
}

void apu::removeCycles(uint32_t n) {
    cycles -= n;
    pendingTarget -= n;
    knownEventCycle = 0;
}

// Envelope, length and sweep clocks change what the hook reads, so they take the lock;
// they come a few times per frame, never on the plain per-cycle path.
void apu::frameSequencerStep() {
    bool quarter = false, half = false, wrap = false;
    if (fiveStepMode) {
        switch (sequencerCounter) {
        case step1: quarter = true; break;
        case step2: quarter = half = true; break;
        case step3: quarter = true; break;
        case step5: quarter = half = wrap = true; break;
        default: return;
        }
    } else {
        switch (sequencerCounter) {
        case step1: quarter = true; break;
        case step2: quarter = half = true; break;
        case step3: quarter = true; break;
        case step4:
            quarter = half = wrap = true;
            if (!irqInhibit) frameIrqFlag = 1;
            break;
        default: return;
        }
    }
    {
        std::lock_guard<std::mutex> guard(synthesisMutex);
        if (quarter) clockQuarterFrame();
        if (half) clockHalfFrame();
    }
    if (wrap) sequencerCounter = -1;
}

void apu::writeRegister(uint8_t index, uint8_t value) {
    // The DMC registers hold nothing the hook reads.
    if (index >= 0x10 && index <= 0x13) {
        applyRegister(index, value);
        return;
    }
    std::lock_guard<std::mutex> guard(synthesisMutex);
    if (index == 0x15)
        applyStatus(value);
    else if (index == 0x17)
        applyFrameCounter(value);
    else
        applyRegister(index, value);
}

void apu::writeStatus(uint8_t value) {
    std::lock_guard<std::mutex> guard(synthesisMutex);
    applyStatus(value);
}

void apu::writeFrameCounter(uint8_t value) {
    std::lock_guard<std::mutex> guard(synthesisMutex);
    applyFrameCounter(value);
}

void apu::applyRegister(uint8_t index, uint8_t v) {
    knownEventCycle = 0;
    // State-file echo slots: $4000-$4008 in order, then shared slots for the rest.
    static const int8_t echoSlot[0x14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 10, 11, 12, -1, 14, 15,
                                          10, 11, 12, 13};
    if (index < 0x14 && echoSlot[index] >= 0) registerEcho[echoSlot[index]] = v;

    const bool bit7 = v & 0x80, bit5 = v & 0x20, bit4 = v & 0x10;
    switch (index) {
    case 0x00:
    case 0x04:
    case 0x0C: {
        lengthUnit& len = index == 0 ? pulse1Length : index == 4 ? pulse2Length : noiseLength;
        envelopeUnit& env = index == 0 ? pulse1Envelope : index == 4 ? pulse2Envelope : noiseEnvelope;
        if (index == 0) pulse1Duty = v >> 6;
        if (index == 4) pulse2Duty = v >> 6;
        len.halt = bit5;
        env.loop = bit5;
        env.constant = bit4;
        if (bit4)
            env.volume = v & 15;
        else
            env.period = static_cast<uint8_t>((v & 15) + 1);
        break;
    }
    case 0x01:
    case 0x05: {
        sweepUnit& s = index == 1 ? pulse1Sweep : pulse2Sweep;
        s.enabled = bit7;
        s.period = static_cast<uint8_t>(((v >> 4) & 7) + 1);
        s.negate = (v >> 3) & 1;
        s.shift = v & 7;
        s.reload = 1;
        updateSweepTarget(s, index == 1 ? pulse1Period : pulse2Period, index == 1);
        break;
    }
    case 0x02:
    case 0x06: {
        uint16_t& p = index == 2 ? pulse1Period : pulse2Period;
        p = static_cast<uint16_t>((p & 0x700) | v);
        (index == 2 ? pulse1PeriodEcho : pulse2PeriodEcho) = p;
        updateSweepTarget(index == 2 ? pulse1Sweep : pulse2Sweep, p, index == 2);
        break;
    }
    case 0x03:
    case 0x07: {
        const bool first = index == 3;
        uint16_t& p = first ? pulse1Period : pulse2Period;
        lengthUnit& len = first ? pulse1Length : pulse2Length;
        p = static_cast<uint16_t>((p & 0xFF) | (v & 7) << 8);
        (first ? pulse1PeriodEcho : pulse2PeriodEcho) = p;
        updateSweepTarget(first ? pulse1Sweep : pulse2Sweep, p, first);
        len.lengthLoad = lengthTable[v >> 3];
        if (len.enabled) {
            len.length = len.lengthLoad;
            (first ? pulse1Envelope : pulse2Envelope).start = 1;
        } else {
            len.length = 0;
        }
        break;
    }
    case 0x08:
        triangleLength.halt = bit7;
        triangleControl = bit7;
        linearReloadValue = v & 0x7F;
        if (bit7) linearCounter = v & 0x7F;
        break;
    case 0x0A: trianglePeriod = static_cast<uint16_t>((trianglePeriod & 0x700) | v); break;
    case 0x0B:
        triangleLength.lengthLoad = lengthTable[v >> 3];
        if (triangleLength.enabled) triangleLength.length = triangleLength.lengthLoad;
        trianglePeriod = static_cast<uint16_t>((trianglePeriod & 0xFF) | (v & 7) << 8);
        linearReload = 1;
        break;
    case 0x0E:
        noiseShortMode = bit7;
        noisePeriod = noisePeriodTable[v & 15];
        break;
    case 0x0F:
        noiseLength.lengthLoad = lengthTable[v >> 3];
        noiseEnvelope.start = 1;
        if (noiseLength.enabled) noiseLength.length = noiseLength.lengthLoad;
        break;
    case 0x10:
        dmcIrqEnable = bit7;
        if (!bit7) dmcIrqFlag = 0;
        dmcLoop = (v >> 6) & 1;
        dmcRateIndex = v & 15;
        dmcPeriod = dmcRateTable[v & 15];
        dmcTimer = 0;
        break;
    case 0x11: dmcLevel = v & 0x7F; break;
    case 0x12:
        dmcStartAddress = static_cast<uint16_t>(0xC000 + v * 64);
        dmcNeedFetch = 1;
        break;
    case 0x13:
        dmcStartLength = static_cast<uint16_t>(v * 16 + 1);
        dmcNeedFetch = 1;
        break;
    default: break;
    }
}

// Disabling a channel only silences its length counter; the triangle's control
// flag and linear counter belong to $4008 alone.
void apu::applyStatus(uint8_t v) {
    knownEventCycle = 0;
    registerEcho[15] = v;
    pulse1Length.enabled = v & 1;
    pulse2Length.enabled = (v >> 1) & 1;
    triangleLength.enabled = (v >> 2) & 1;
    noiseLength.enabled = (v >> 3) & 1;
    dmcEnabled = (v >> 4) & 1;
    if (!dmcEnabled) {
        dmcBytesLeft = 0;
    } else if (dmcBytesLeft == 0) {
        dmcAddress = dmcStartAddress;
        dmcBytesLeft = dmcStartLength;
        dmcNeedFetch = 1;
    }
    for (lengthUnit* len : {&pulse1Length, &pulse2Length, &triangleLength, &noiseLength})
        if (!len->enabled) len->length = 0;
    dmcIrqFlag = 0;
}

uint8_t apu::readStatus() {
    uint8_t status = static_cast<uint8_t>(dmcIrqFlag << 7 | frameIrqFlag << 6 | (dmcBytesLeft > 0) << 4 |
                                          (noiseLength.length > 0) << 3 | (triangleLength.length > 0) << 2 |
                                          (pulse2Length.length > 0) << 1 | (pulse1Length.length > 0));
    frameIrqFlag = 0;
    registerEcho[15] = status;
    return status;
}

void apu::applyFrameCounter(uint8_t v) {
    knownEventCycle = 0;
    fiveStepMode = (v >> 7) & 1;
    irqInhibit = (v >> 6) & 1;
    if (irqInhibit) frameIrqFlag = 0;
    sequencerCounter = -2;
    if (fiveStepMode) {
        clockQuarterFrame();
        clockHalfFrame();
    }
}
