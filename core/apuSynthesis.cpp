#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/apu.h"
#include "core/globals.h"

namespace {

// Mixer weights of the channels, in output units. Every channel at its loudest sums to
// 55,773, which the output stage's whole range holds once the high-pass has taken the
// mix's slow level off; only what still swings beyond it is cut.
constexpr int32_t pulseWeight = 492, triangleWeight = 557, noiseWeight = 323, dmcWeight = 219;
constexpr double outputTop = 65535;
// Silence sits at the midpoint of the unsigned range. The mix only ever rises from 0,
// so the output stage's high-pass takes its slow level off: the sound swings around
// silence, and pack tracks mixed on top keep their headroom on both sides. The corner
// is the console's own first stage, which keeps a 440 Hz tone within 2% of its level.
constexpr int32_t silence = 32768;
constexpr double highPassCorner = 90.0;  // Hz
constexpr int blockFrames = 1024;
// A device's fade to or from silence takes 5 ms: no click, and no note cut short that
// the ear would miss.
constexpr double fadeSeconds = 0.005;

void putSample(uint8_t* p, int32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void fillSilence(uint8_t* stream, int len) {
    for (int i = 0; i < len; ++i) stream[i] = (i & 1) ? static_cast<uint8_t>(silence >> 8) : 0;
}

}  // namespace

void prepareApuOutput(apu& unit, int sampleRate) {
    if (sampleRate <= 0) sampleRate = outputSampleRate;
    std::lock_guard<std::mutex> guard(unit.synthesisLock());
    const double cyclesPerSample = cpuClockRate / sampleRate;
    unit.output.cyclesPerSample = cyclesPerSample;
    // The DMC adds its entry every second cycle, so a sample period sums to the mean level.
    for (int i = 0; i < 256; ++i) unit.dmcOutputTable[i] = i * 2.0 / cyclesPerSample;
    std::fill(std::begin(unit.output.synthPhase), std::end(unit.output.synthPhase), 0.0);
    unit.output.heldDmcSample = 0;
    // A game starts from a silent console: nothing to take off yet.
    unit.output.mixLevel = 0;
    unit.output.levelFollow = 1.0 - std::exp(-2.0 * M_PI * highPassCorner / sampleRate);
    unit.output.gain = 1;
    unit.output.begun = false;
    unit.output.feedsDevice = false;
    unit.output.ringLeft = unit.ringCount();
    unit.output.cushion = mixCushion{};
}

apu::channelSnapshot apu::snapshotChannels() const {
    channelSnapshot s{};
    const double cyclesPerSample = output.cyclesPerSample;
    const lengthUnit* lengths[2] = {&pulse1Length, &pulse2Length};
    const envelopeUnit* envelopes[2] = {&pulse1Envelope, &pulse2Envelope};
    const sweepUnit* sweeps[2] = {&pulse1Sweep, &pulse2Sweep};
    const uint16_t periods[2] = {pulse1Period, pulse2Period};
    const uint8_t duties[2] = {pulse1Duty, pulse2Duty};
    for (int i = 0; i < 2; ++i) {
        const bool sounding = lengths[i]->enabled && lengths[i]->length > 0 && periods[i] >= 8 &&
                              sweeps[i]->target <= 0x7FF;
        const envelopeUnit& env = *envelopes[i];
        s.pulseVolume[i] = sounding ? (env.constant ? env.volume : env.decay) & 15 : 0;
        std::copy(dutyTable[duties[i] & 3], dutyTable[duties[i] & 3] + 8, s.pulseWave[i]);
        s.pulseStep[i] = cyclesPerSample / (2.0 * periods[i] + 2.0);
    }
    s.triangleSounding = triangleLength.enabled && triangleLength.length > 0 && linearCounter > 0 &&
                         trianglePeriod > 1;
    s.triangleStep = cyclesPerSample / (trianglePeriod + 1.0);
    std::copy(std::begin(triangleTable), std::end(triangleTable), s.triangleWave);
    const bool noiseOn = noiseLength.enabled && noiseLength.length > 0;
    s.noiseVolume = noiseOn ? (noiseEnvelope.constant ? noiseEnvelope.volume : noiseEnvelope.decay) & 15 : 0;
    s.noiseShortMode = noiseShortMode;
    // The period table counts CPU cycles between shifts of the register.
    s.noiseStep = cyclesPerSample / std::max<uint16_t>(noisePeriod, 1);
    return s;
}

namespace {

// The mix of one block: the channels as one snapshot shows them, the DMC from its ring
// with at most backlog samples kept.
void mixBlock(apu& unit, int32_t* mixes, int n, int backlog) {
    uint8_t dmc[blockFrames];
    apu::channelSnapshot snap;
    double phase[4];
    uint16_t noise;
    {
        std::lock_guard<std::mutex> guard(unit.synthesisLock());
        snap = unit.snapshotChannels();
        std::copy(std::begin(unit.output.synthPhase), std::end(unit.output.synthPhase), phase);
        noise = unit.noiseShift;
        unit.drainDmcRing(dmc, n, backlog);
    }
    // A channel that falls silent starts its wave from the beginning next time.
    for (int i = 0; i < 2; ++i)
        if (snap.pulseVolume[i] == 0) phase[i] = 0;
    if (!snap.triangleSounding) phase[2] = 0;
    if (snap.noiseVolume == 0) phase[3] = 0;
    const int feedbackBit = snap.noiseShortMode ? 6 : 1;
    for (int f = 0; f < n; ++f) {
        int32_t pulses = 0;
        for (int i = 0; i < 2; ++i) {
            if (snap.pulseVolume[i] == 0) continue;
            if (snap.pulseWave[i][static_cast<int>(phase[i]) & 7]) pulses += snap.pulseVolume[i];
            phase[i] += snap.pulseStep[i];
            while (phase[i] >= 8) phase[i] -= 8;
        }
        int32_t triangle = 0;
        if (snap.triangleSounding) {
            triangle = snap.triangleWave[static_cast<int>(phase[2]) & 31];
            phase[2] += snap.triangleStep;
            while (phase[2] >= 32) phase[2] -= 32;
        }
        int32_t noiseOut = 0;
        if (snap.noiseVolume > 0) {
            noiseOut = (noise & 1) ? 0 : snap.noiseVolume;
            phase[3] += snap.noiseStep;
            while (phase[3] >= 1) {
                const uint16_t feedback = (noise ^ (noise >> feedbackBit)) & 1;
                noise = static_cast<uint16_t>((noise >> 1) | (feedback << 14));
                phase[3] -= 1;
            }
        }
        mixes[f] = pulses * pulseWeight + triangle * triangleWeight + noiseOut * noiseWeight + dmc[f] * dmcWeight;
    }
    std::lock_guard<std::mutex> guard(unit.synthesisLock());
    std::copy(phase, phase + 4, unit.output.synthPhase);
    unit.noiseShift = noise;
}

// The output stage of one block: the mix less its slow level, around silence, in both
// channels, limited to the range; its swing moves towards the heard share audible
// (0 or 1) by one fade's step per frame.
void centreBlock(apu& unit, const int32_t* mixes, int n, uint8_t* stream, double audible) {
    double level, follow, gain, fadeStep;
    {
        std::lock_guard<std::mutex> guard(unit.synthesisLock());
        level = unit.output.mixLevel;
        follow = unit.output.levelFollow;
        gain = unit.output.gain;
        fadeStep = unit.output.cyclesPerSample / (fadeSeconds * cpuClockRate);
    }
    for (int f = 0; f < n; ++f) {
        if (gain != audible)
            gain = audible > gain ? std::min(audible, gain + fadeStep) : std::max(audible, gain - fadeStep);
        const double value = std::clamp(silence + (mixes[f] - level) * gain + 0.5, 0.0, outputTop);
        level += (mixes[f] - level) * follow;
        putSample(stream, static_cast<int32_t>(value));
        putSample(stream + 2, static_cast<int32_t>(value));
        stream += 4;
    }
    std::lock_guard<std::mutex> guard(unit.synthesisLock());
    unit.output.mixLevel = level;
    unit.output.gain = gain;
}

// The frames a fade to silence has still to run.
int fadeFramesLeft(apu& unit) {
    std::lock_guard<std::mutex> guard(unit.synthesisLock());
    return static_cast<int>(std::ceil(unit.output.gain * fadeSeconds * cpuClockRate / unit.output.cyclesPerSample));
}

}  // namespace

void mixChannels(apu& unit, int32_t* mixes, int frames) {
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, blockFrames);
        mixBlock(unit, mixes + done, n, frames - done);
        done += n;
    }
}

void synthesise(apu& unit, uint8_t* stream, int len) {
    if (len <= 0) return;
    const int frames = len / 4;
    fillSilence(stream + frames * 4, len - frames * 4);
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, blockFrames);
        int32_t mixes[blockFrames];
        mixBlock(unit, mixes, n, frames - done);
        centreBlock(unit, mixes, n, stream + done * 4, 1.0);
        done += n;
    }
}

bool synthesiseForDevice(apu& unit, uint8_t* stream, int len, bool silenced) {
    if (len <= 0) return silenced;
    const double audible = silenced ? 0.0 : 1.0;
    {
        // The first buffer of a game follows a silent console, so it fades nothing.
        std::lock_guard<std::mutex> guard(unit.synthesisLock());
        if (!unit.output.begun) unit.output.gain = audible;
        unit.output.begun = true;
    }
    const int frames = len / 4;
    int done = 0;
    while (done < frames) {
        int n = std::min(frames - done, blockFrames);
        // Silenced, the sound runs only to the end of its fade.
        if (silenced && (n = std::min(n, fadeFramesLeft(unit))) == 0) break;
        int32_t mixes[blockFrames];
        playCushion(unit, mixes, n);
        centreBlock(unit, mixes, n, stream + done * 4, audible);
        done += n;
    }
    // Silenced, the sound waits where it stopped: the stage's level and the cushion
    // resume from there.
    fillSilence(stream + done * 4, len - done * 4);
    return silenced && fadeFramesLeft(unit) == 0;
}

void apuAudioHook(void*, uint8_t* stream, int len) {
    if (gApu)
        synthesise(*gApu, stream, len);
    else if (len > 0)
        fillSilence(stream, len);
}
