#include <algorithm>
#include <iterator>

#include "core/apu.h"
#include "core/globals.h"

namespace {

// Mixer weights of the channels; the loudest combination sums to mixPeak.
constexpr int32_t pulseWeight = 492, triangleWeight = 557, noiseWeight = 323, dmcWeight = 219;
constexpr int32_t mixPeak = (15 + 15) * pulseWeight + 15 * triangleWeight + 15 * noiseWeight + 127 * dmcWeight;
// Silence sits at the midpoint of the unsigned range and the loudest sound reaches only
// half of the headroom above it, so pack tracks mixed on top have room too.
constexpr int32_t silence = 32768;
constexpr int32_t swing = 16383;
constexpr int blockFrames = 1024;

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

void synthesise(apu& unit, uint8_t* stream, int len) {
    if (len <= 0) return;
    int frames = len / 4;
    fillSilence(stream + frames * 4, len - frames * 4);
    while (frames > 0) {
        const int n = std::min(frames, blockFrames);
        uint8_t dmc[blockFrames];
        apu::channelSnapshot snap;
        double phase[4];
        uint16_t noise;
        {
            std::lock_guard<std::mutex> guard(unit.synthesisLock());
            snap = unit.snapshotChannels();
            std::copy(std::begin(unit.output.synthPhase), std::end(unit.output.synthPhase), phase);
            noise = unit.noiseShift;
            unit.drainDmcRing(dmc, n, frames);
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
            int32_t mix = pulses * pulseWeight + triangle * triangleWeight + noiseOut * noiseWeight +
                          dmc[f] * dmcWeight;
            mix = std::min(mix, mixPeak);
            const int32_t value = silence + mix * swing / mixPeak;
            putSample(stream, value);
            putSample(stream + 2, value);
            stream += 4;
        }
        {
            std::lock_guard<std::mutex> guard(unit.synthesisLock());
            std::copy(phase, phase + 4, unit.output.synthPhase);
            unit.noiseShift = noise;
        }
        frames -= n;
    }
}

void apuAudioHook(void*, uint8_t* stream, int len) {
    if (gApu)
        synthesise(*gApu, stream, len);
    else if (len > 0)
        fillSilence(stream, len);
}
