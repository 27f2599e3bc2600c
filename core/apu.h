#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/cpu.h"
#include "core/globals.h"
#include "core/stateIo.h"

struct lengthUnit {
    uint8_t enabled = 0;  // from $4015
    uint8_t halt = 0;
    uint16_t length = 0;
    uint16_t lengthLoad = 0;  // table value of the last length write
};

struct envelopeUnit {
    uint8_t start = 0;
    uint8_t constant = 0;
    uint8_t loop = 0;
    uint8_t period = 0;  // register value + 1
    uint8_t divider = 0;
    uint8_t decay = 0;   // 0-15
    uint8_t volume = 0;  // the constant volume
};

struct sweepUnit {
    uint8_t enabled = 0;
    uint8_t reload = 0;
    uint8_t period = 0;  // register value + 1
    uint8_t divider = 0;
    uint8_t negate = 0;
    uint8_t shift = 0;    // 0-7
    uint16_t target = 0;  // target period, kept current for the muting test
};

constexpr int apuRingSize = 2048;
constexpr int apuRingCount = 5;  // pulse 1, pulse 2, triangle, noise, DMC
constexpr int apuDmcRing = 4;
constexpr int apuStateSize = 12680;
constexpr double cpuClockRate = 1789773.0;
constexpr int outputSampleRate = 44100;

// The plain fields of the sound unit, in the order of its state part. Copyable, so
// a state load can fill a staging copy before anything live changes.
struct apuRecord {
    uint8_t registerEcho[16] = {};  // last values written, by state-file slot; never used
    uint32_t cycles = 0;
    lengthUnit pulse1Length, pulse2Length, triangleLength, noiseLength;
    uint16_t pulse1Period = 0, pulse2Period = 0, trianglePeriod = 0;
    uint16_t noisePeriod = 0;  // CPU cycles between shifts of the noise register
    uint16_t dmcPeriod = 0;
    uint8_t lengthTable[32] = {};
    uint8_t dutyTable[4][8] = {};
    uint8_t triangleTable[32] = {};
    uint16_t noisePeriodTable[16] = {};
    uint16_t dmcRateTable[16] = {};
    envelopeUnit pulse1Envelope;
    sweepUnit pulse1Sweep;
    uint8_t pulse1Duty = 0;
    uint16_t pulse1PeriodEcho = 0;  // as last written through $4002/$4003
    envelopeUnit pulse2Envelope;
    sweepUnit pulse2Sweep;
    uint8_t pulse2Duty = 0;
    uint16_t pulse2PeriodEcho = 0;
    uint8_t triangleControl = 0;
    uint8_t linearReload = 0;
    uint16_t linearCounter = 0;
    uint16_t linearReloadValue = 0;
    envelopeUnit noiseEnvelope;
    uint8_t noiseShortMode = 0;
    uint16_t noiseShift = 0;  // advanced by the sound hook
    uint8_t dmcIrqEnable = 0, dmcLoop = 0;
    uint8_t dmcLevel = 0;  // 0-127
    uint8_t dmcRateIndex = 0;
    uint16_t dmcStartAddress = 0;
    uint16_t dmcStartLength = 0;
    uint16_t dmcAddress = 0;
    uint8_t dmcShift = 0;
    uint8_t dmcBitsLeft = 0;
    uint8_t dmcSilent = 0;
    uint16_t dmcTimer = 0;
    uint8_t dmcNeedFetch = 0;
    uint8_t sampleRings[apuRingCount][apuRingSize] = {};
    double sampleClock = 0;
    double dmcOutputTable[256] = {};
    double sampleAccumulators[apuRingCount] = {};
    uint8_t dmcEnabled = 0;
    uint8_t dmcIrqFlag = 0;
    uint16_t dmcBytesLeft = 0;
    uint8_t fiveStepMode = 0;
    uint8_t frameIrqFlag = 0;
    uint8_t irqInhibit = 0;
    // Holds every step's cycle count, up to 37280, so wider than its state field.
    int32_t sequencerCounter = 0;

    // ringRead and ringCount live in the ring's indexes; the state part carries them.
    template <class Io> void stateFields(Io& io, uint16_t& ringRead, uint16_t& ringCount);
};

// The sound device's store of the console's mix, some way behind the emulation. Each
// frame end mixes the frame's samples, all five channels as the headless tools mix
// them, into here, and the device takes a buffer's at a time, played at the pace they
// came in: while the game runs the cushion between the two never runs dry, every
// sample is played once, in order, and every channel leaves at the same delay.
struct mixCushion {
    static constexpr uint32_t size = 8192;  // a power of two: the indexes run freely
    // The fill it starts from: three device buffers, 70 ms, so that a buffer's read
    // leaves more than a frame of samples to spare while the device's clock drifts.
    static constexpr uint32_t target = 3072;
    int32_t samples[size] = {};
    uint32_t written = 0, read = 0;  // the fill is their difference
    double between = 0;              // how far the play position is past read, 0-1
    double meanFill = target;        // the fill at the start of a buffer, followed slowly
    bool filling = true;             // run dry or not begun: holds until target is in
    int32_t heldMix = 0;             // played again while filling: at first the silent console
};

// What the sound hook keeps between calls and what the output rate decides; the
// audio subsystem prepares it through prepareApuOutput before the hook is installed.
struct apuOutput {
    double cyclesPerSample = cpuClockRate / outputSampleRate;
    double synthPhase[4] = {};  // pulse 1, pulse 2, triangle, noise
    uint8_t heldDmcSample = 0;  // played again while the ring is empty
    // The output stage's high-pass: the mix's slow level, which is taken off so the
    // sound is centred on silence, and how far it follows the mix in one frame.
    double mixLevel = 0;
    double levelFollow = 0;
    // The device's fade to and from silence: the share of the stage's swing that is
    // heard, and whether a buffer has gone out yet (the first takes its share at once).
    double gain = 1;
    bool begun = false;
    // Set while a sound device plays the game: every frame end mixes its samples into
    // the cushion. The emulation thread's alone, as is ringLeft, the ring's count after
    // the last frame's mix (the newest sample stays in the ring).
    bool feedsDevice = false;
    uint32_t ringLeft = 0;
    mixCushion cushion;
};

class apu : public apuRecord {
public:
    apuOutput output;

    apu();

    // The last target given to advance; the cycles up to it that have not been run yet
    // are all quiet ones. Derived, so not in the state part.
    uint32_t pendingTarget = 0;

    void reset();
    // run(T) processes the cycles numbered cycles .. T-1, a cycle's number being the
    // count before it; the DMC clocks on the even ones.
    void run(uint32_t targetCycles);
    // The largest target the unit can be run to with nothing happening but the DMC
    // output sum and the sample clock: no sequencer step, no cycle at count -1 (where a
    // paused track may resume) and, while the DMC is enabled, no timer expiry (which may
    // fetch a byte and raise its IRQ). It is the number of the first such event cycle.
    uint32_t eventCycle() const;
    // Once per CPU step in place of run: runs only when the target passes eventCycle,
    // and raises the IRQ line as run does. Register accesses and state work call sync
    // first, which runs up to the last target; the frame end calls sync and then
    // removeCycles, which takes n off both counts.
    // Inline: the common step is one comparison and the flag tests.
    void advance(uint32_t target) {
        pendingTarget = target;
        if (target > knownEventCycle) advancePastKnownEvent(target);
        else raiseIrqLine();
    }
    void sync();
    void removeCycles(uint32_t n);

    void writeRegister(uint8_t index, uint8_t value);  // address & 0x1F
    void writeStatus(uint8_t value);
    uint8_t readStatus();
    void writeFrameCounter(uint8_t value);

    void clockQuarterFrame();
    void clockHalfFrame();
    void sweepPulse1();
    void sweepPulse2();
    // Every second CPU cycle; the rare timer expiry is out of line.
    void clockDmc() {
        if (dmcEnabled && ++dmcTimer >= dmcPeriod) dmcTimerExpired();
    }
    // What every CPU cycle adds to the DMC's sample sum: half the table entry of a DMC
    // clock, which spans two cycles.
    double dmcCycleShare() const { return dmcOutputTable[dmcLevel] * 0.5; }
    void storeSample();

    // The DMC ring: the emulation thread owns the write index, the hook the read index;
    // both run freely and the count is their difference.
    uint32_t ringCount() const {
        return ringWriteIndex.load(std::memory_order_acquire) - ringReadIndex.load(std::memory_order_acquire);
    }
    uint16_t ringReadPosition() const {
        return static_cast<uint16_t>(ringReadIndex.load(std::memory_order_acquire) % apuRingSize);
    }

    void saveState(stateWriter& out);
    // Reads into a staging copy; commits under the synthesis lock and returns true only
    // when the part is valid. Takes the lock itself: the caller must not hold it.
    bool loadState(stateReader& in);

    // Held by the sound hook while it copies the channels and drains the ring, and by
    // every change of the fields it reads (register writes, frame clocks, reset, state
    // save and load), so it never sees half an update. No mixer call is made under it.
    std::mutex& synthesisLock() { return synthesisMutex; }

    // The sound hook's view of the channels, taken under the lock once per block.
    struct channelSnapshot {
        uint8_t pulseVolume[2];
        uint8_t pulseWave[2][8];  // the duty row of each pulse
        double pulseStep[2];
        uint8_t triangleWave[32];
        bool triangleSounding;
        double triangleStep;
        uint8_t noiseVolume;
        uint8_t noiseShortMode;
        double noiseStep;
    };
    channelSnapshot snapshotChannels() const;
    // Moves frames DMC samples into out, first dropping all but the newest backlogLimit.
    void drainDmcRing(uint8_t* out, int frames, int backlogLimit);

private:
    std::mutex synthesisMutex;
    std::atomic<uint32_t> ringWriteIndex{0};
    std::atomic<uint32_t> ringReadIndex{0};
    // eventCycle as advance last found it; it holds until a run passes it. Register
    // writes, sync, removeCycles, reset and state loads may move the event, so they
    // drop it to 0.
    uint32_t knownEventCycle = 0;

    void applyRegister(uint8_t index, uint8_t value);
    void applyStatus(uint8_t value);
    void applyFrameCounter(uint8_t value);
    void frameSequencerStep();
    void updateSweepTarget(sweepUnit& unit, uint16_t period, bool onesComplement);
    void sweep(sweepUnit& unit, uint16_t& period, bool onesComplement);
    void dmcFetch();
    void dmcTimerExpired();
    uint32_t quietSpan() const;
    void clockCycle();
    void runEventCycle();
    void storeDueSample();
    void runCycles(uint32_t targetCycles);
    void accumulateSpan(uint32_t stop);
    // Inline: a game that never acknowledges the frame interrupt and keeps the I flag
    // set has a flag up at every step, which then leaves the line as it was.
    void raiseIrqLine() {
        if ((frameIrqFlag | dmcIrqFlag) && gCpu && !gCpu->flagI) gCpu->irqLine = 1;
    }
    void advancePastKnownEvent(uint32_t target);
};

// Fills the output values for a sample rate: cycles per sample, the DMC output table,
// and zeroed synthesis phases. Called before the hook runs (audio start, tests, tools).
void prepareApuOutput(apu& unit, int sampleRate = outputSampleRate);

// SDL_mixer music-hook signature: fills len bytes with unsigned 16-bit stereo frames.
// Plays the DMC samples as they were stored, one per frame: the headless tools call it
// with each frame's samples.
void apuAudioHook(void* udata, uint8_t* stream, int len);
// The hook's work on a given apu, for callers that hold no global.
void synthesise(apu& unit, uint8_t* stream, int len);
// The same for a sound device, which takes buffers at its own pace: the mix comes from
// the cushion, and the sound fades out over a few milliseconds while silenced is set
// (and then holds still), and in again when it clears. True when the buffer ends in
// silence.
bool synthesiseForDevice(apu& unit, uint8_t* stream, int len, bool silenced);
// The first half of that work: the console's mix of the channels for frames frames,
// from 0 (silence) up to the sum of every channel at its loudest, 55,773, as it goes
// into the output stage.
void mixChannels(apu& unit, int32_t* mixes, int frames);
// A frame end's share, on the emulation thread while feedsDevice is set: mixes the
// samples stored since the last frame end, as the headless tools do, into the cushion.
void mixFrameForDevice(apu& unit);
// The device's side, under the synthesis lock (which it takes): frames mixes played from
// the cushion at the pace they came in, each between two neighbours; while it fills,
// the last one held.
void playCushion(apu& unit, int32_t* mixes, int frames);
