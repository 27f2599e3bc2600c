#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "core/apu.h"
#include "core/globals.h"
#include "tests/support/deviceFeed.h"
#include "tests/support/soundAnalysis.h"

namespace {

constexpr int oneSecond = 44100;
constexpr uint16_t silence = 32768;

class apuSynthesis : public ::testing::Test {
protected:
    std::unique_ptr<apu> unit = std::make_unique<apu>();
    void SetUp() override {
        unit->reset();
        prepareApuOutput(*unit, 44100);
    }
    void write(uint16_t address, uint8_t value) { unit->writeRegister(address & 0x1F, value); }

    // Calls the hook with mixer-sized buffers and returns the left channel.
    std::vector<uint16_t> render(int frames) {
        std::vector<uint16_t> left;
        std::vector<uint8_t> buffer(4096);
        while (frames > 0) {
            const int n = std::min(frames, 1024);
            synthesise(*unit, buffer.data(), n * 4);
            for (int i = 0; i < n; ++i) {
                const uint16_t l = static_cast<uint16_t>(buffer[4 * i] | buffer[4 * i + 1] << 8);
                const uint16_t r = static_cast<uint16_t>(buffer[4 * i + 2] | buffer[4 * i + 3] << 8);
                EXPECT_EQ(l, r);
                left.push_back(l);
            }
            frames -= n;
        }
        return left;
    }
    // The console's mix, as it goes into the output stage.
    std::vector<int32_t> mix(int frames) {
        std::vector<int32_t> m(static_cast<size_t>(frames));
        mixChannels(*unit, m.data(), frames);
        return m;
    }
    // Both pulses, the triangle and the noise at their loudest over the DMC held at 127.
    void everyChannelAtItsLoudest() {
        pulse1(0xFF, 200);
        write(0x4015, 0x0F);
        write(0x4004, 0xFF);
        write(0x4006, 150);
        write(0x4007, 0x08);
        write(0x4008, 0xFF);
        write(0x400A, 60);
        write(0x400B, 0x08);
        write(0x400C, 0x3F);
        write(0x400E, 0x02);
        write(0x400F, 0x08);
        unit->sampleAccumulators[apuDmcRing] = 127;
        unit->storeSample();
    }
    void pulse1(uint8_t control, uint16_t period) {
        write(0x4015, 0x01);
        write(0x4000, control);
        write(0x4002, period & 0xFF);
        write(0x4003, static_cast<uint8_t>(0x08 | period >> 8));
    }
};

template <class sample>
int risingEdges(const std::vector<sample>& s, sample threshold) {
    int edges = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < threshold && s[i] >= threshold) ++edges;
    return edges;
}

int changes(const std::vector<int32_t>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) n += s[i] != s[i - 1];
    return n;
}

TEST_F(apuSynthesis, pulseOfPeriod253Gives440Hz) {
    pulse1(0xBF, 253);  // duty 2, constant volume 15
    const std::vector<int32_t> m = mix(oneSecond);
    EXPECT_NEAR(risingEdges(m, 1), 440.0, 4.4);
    // Volume 15 at the pulse weight.
    EXPECT_EQ(*std::max_element(m.begin(), m.end()), 15 * 492);
    EXPECT_EQ(*std::min_element(m.begin(), m.end()), 0);
}

// The output stage takes the mix's slow level off: a held tone keeps its level, swings
// around silence and steps by the pulse's full weight at its edges.
TEST_F(apuSynthesis, aHeldPulseKeepsItsLevelAroundSilence) {
    pulse1(0xBF, 253);
    const std::vector<uint16_t> s = render(2 * oneSecond);
    const double tone = 1789773.0 / (16 * 254);
    // The square of 7,380 from trough to peak has a fundamental of 4 / pi times half that.
    const double square = 4 / M_PI * 7380 / 2;
    const size_t settled = oneSecond / 2;
    EXPECT_NEAR(amplitudeAt(s, settled, oneSecond, tone), square, square * 0.05);
    EXPECT_NEAR(meanOf(s, settled, oneSecond), silence, silence * 0.01);
    EXPECT_NEAR(largestStep(s, 0, s.size()), 7380, 7380 * 0.02);
}

// A level that stays, whatever its height, is taken off within a few hundredths of a
// second: the DMC held at 127 ends up as silence.
TEST_F(apuSynthesis, aSteadyLevelSettlesToSilence) {
    unit->sampleAccumulators[apuDmcRing] = 127;
    unit->storeSample();
    const std::vector<uint16_t> s = render(oneSecond / 2);
    EXPECT_EQ(s.front(), silence + 127 * 219) << "it enters at its full height";
    const auto tail = std::vector<uint16_t>(s.begin() + oneSecond / 20, s.end());
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](uint16_t v) { return v == silence; }));
}

TEST_F(apuSynthesis, dutyCyclesSetTheFractionOfHighSamples) {
    const double expected[4] = {1 / 8.0, 2 / 8.0, 4 / 8.0, 6 / 8.0};
    for (int duty = 0; duty < 4; ++duty) {
        SCOPED_TRACE(duty);
        SetUp();
        pulse1(static_cast<uint8_t>(duty << 6 | 0x3F), 300);
        const std::vector<int32_t> m = mix(oneSecond);
        const auto high = std::count_if(m.begin(), m.end(), [](int32_t v) { return v > 0; });
        EXPECT_NEAR(static_cast<double>(high) / m.size(), expected[duty], 0.01);
    }
}

TEST_F(apuSynthesis, trianglePitchFollowsItsPeriod) {
    write(0x4015, 0x04);
    write(0x4008, 0xFF);
    write(0x400A, 100);
    write(0x400B, 0x08);
    const std::vector<int32_t> m = mix(oneSecond);
    // Step 8 of 15 on the triangle weight marks the upper half of the wave.
    EXPECT_NEAR(risingEdges(m, 8 * 557), 553.8, 5.5);
}

TEST_F(apuSynthesis, noiseShiftsOncePerTablePeriod) {
    struct row {
        uint8_t periodIndex;
        double expectedChanges;  // a random bit changes at every second shift
    } rows[] = {{12, 1789773.0 / 762 / 2}, {10, 1789773.0 / 380 / 2}};
    for (const row& r : rows) {
        SCOPED_TRACE(int(r.periodIndex));
        SetUp();
        write(0x4015, 0x08);
        write(0x400C, 0x3F);
        write(0x400E, r.periodIndex);
        write(0x400F, 0x08);
        EXPECT_NEAR(changes(mix(oneSecond)), r.expectedChanges, r.expectedChanges * 0.1);
    }
}

TEST_F(apuSynthesis, shortNoiseModeRepeatsAfterFewStates) {
    for (uint8_t mode : {uint8_t{0x00}, uint8_t{0x80}}) {
        SCOPED_TRACE(int(mode));
        SetUp();
        write(0x4015, 0x08);
        write(0x400C, 0x3F);
        write(0x400E, mode | 0x03);
        write(0x400F, 0x08);
        std::set<uint16_t> states;
        uint8_t frame[4];
        for (int i = 0; i < 4000; ++i) {
            synthesise(*unit, frame, 4);
            states.insert(unit->noiseShift);
        }
        if (mode)
            EXPECT_LE(states.size(), 93u);
        else
            EXPECT_GT(states.size(), 1000u);
    }
}

TEST_F(apuSynthesis, silentConfigurationsGiveTheMidpoint) {
    struct row {
        const char* name;
        std::vector<std::pair<uint16_t, uint8_t>> writes;
    } rows[] = {
        {"all off", {}},
        {"pulse period 7", {{0x4015, 0x01}, {0x4000, 0x3F}, {0x4002, 0x07}, {0x4003, 0x08}}},
        {"pulse target beyond $7FF", {{0x4015, 0x01}, {0x4000, 0x3F}, {0x4002, 0x00}, {0x4003, 0x0C}}},
        {"pulse disabled", {{0x4000, 0x3F}, {0x4002, 0x00}, {0x4003, 0x09}}},
        {"pulse volume 0", {{0x4015, 0x01}, {0x4000, 0x30}, {0x4002, 0x00}, {0x4003, 0x09}}},
        {"triangle period 1", {{0x4015, 0x04}, {0x4008, 0xFF}, {0x400A, 0x01}, {0x400B, 0x08}}},
        {"triangle period 0", {{0x4015, 0x04}, {0x4008, 0xFF}, {0x400A, 0x00}, {0x400B, 0x08}}},
        {"triangle linear counter 0", {{0x4015, 0x04}, {0x4008, 0x80}, {0x400A, 0x40}, {0x400B, 0x08}}},
        {"noise disabled", {{0x400C, 0x3F}, {0x400E, 0x03}, {0x400F, 0x08}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        for (const auto& w : r.writes) write(w.first, w.second);
        const std::vector<uint16_t> s = render(2048);
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](uint16_t v) { return v == silence; }));
    }
    // The hook with no running game is silent too.
    uint8_t buffer[16];
    apuAudioHook(nullptr, buffer, sizeof buffer);
    for (int i = 0; i < 16; i += 2) EXPECT_EQ(buffer[i] | buffer[i + 1] << 8, silence);
}

TEST_F(apuSynthesis, everyChannelAtMaximumStaysInRange) {
    everyChannelAtItsLoudest();
    // The first frame already mixes more than the limit: it comes out at the top of the
    // range, with no wrap.
    EXPECT_EQ(render(1), std::vector<uint16_t>{65535});
    const std::vector<int32_t> m = mix(oneSecond);
    EXPECT_EQ(*std::max_element(m.begin(), m.end()), 55773) << "the sum of all weights, with nothing cut";
    EXPECT_GT(*std::min_element(m.begin(), m.end()), 0) << "the DMC alone holds it up";
}

// The output stage limits only after its high-pass, over the whole range: a pulse at
// volume 15 over the DMC held at 127 (which the stage turns to silence) is heard as
// the pulse alone is, and every channel at its loudest swings over most of the range.
TEST_F(apuSynthesis, aHeldDmcLevelLeavesRoomForTheOtherChannels) {
    const double tone = 1789773.0 / (16 * 254);
    pulse1(0xBF, 253);
    const std::vector<uint16_t> pulse = render(2 * oneSecond);
    const double alone = amplitudeAt(pulse, oneSecond / 2, oneSecond, tone);
    unit = std::make_unique<apu>();
    SetUp();
    unit->sampleAccumulators[apuDmcRing] = 127;
    unit->storeSample();
    pulse1(0xBF, 253);
    const std::vector<uint16_t> s = render(2 * oneSecond);
    EXPECT_NEAR(amplitudeAt(s, oneSecond / 2, oneSecond, tone), alone, alone * 0.05);
    const int swing = peakToPeak(pulse, oneSecond / 2, oneSecond);
    EXPECT_NEAR(peakToPeak(s, oneSecond / 2, oneSecond), swing, swing * 0.02) << "its tops are not cut";

    unit = std::make_unique<apu>();
    SetUp();
    everyChannelAtItsLoudest();
    EXPECT_GT(peakToPeak(render(oneSecond), oneSecond / 2, oneSecond / 2), 20000);
}

TEST_F(apuSynthesis, dmcSamplesPlayInOrderAndTheLastRepeats) {
    for (uint8_t v : {10, 20, 30}) {
        unit->sampleAccumulators[apuDmcRing] = v;
        unit->storeSample();
    }
    EXPECT_EQ(mix(6), (std::vector<int32_t>{10 * 219, 20 * 219, 30 * 219, 30 * 219, 30 * 219, 30 * 219}));
    EXPECT_EQ(mix(2), (std::vector<int32_t>{30 * 219, 30 * 219}));
}

TEST_F(apuSynthesis, backlogBeyondOneBufferIsTrimmed) {
    for (int i = 0; i < 2000; ++i) {
        unit->sampleAccumulators[apuDmcRing] = i % 128;
        unit->storeSample();
    }
    const std::vector<int32_t> m = mix(1024);
    EXPECT_EQ(m.front(), 976 % 128 * 219) << "the newest 1024 samples are kept";
    EXPECT_EQ(m.back(), 1999 % 128 * 219);
    EXPECT_EQ(unit->ringCount(), 1u);
}

TEST_F(apuSynthesis, silencedPulseRestartsFromPhaseZero) {
    pulse1(0xFF, 333);
    const std::vector<int32_t> first = mix(300);
    write(0x4000, 0xF0);  // constant volume 0
    mix(10);
    write(0x4000, 0xFF);
    EXPECT_EQ(mix(300), first);
}

TEST_F(apuSynthesis, hookReachesTheRunningGamesApu) {
    pulse1(0xBF, 253);
    gApu = unit.get();
    std::vector<uint8_t> buffer(4096);
    apuAudioHook(nullptr, buffer.data(), static_cast<int>(buffer.size()));
    gApu = nullptr;
    EXPECT_TRUE(std::any_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b != 0 && b != 0x80; }));
}

// A sound device fades the tone out over 5 ms when silenced and holds it still, fades it
// in again when the silence ends, and a single buffer between two silences (a frame
// step) fades in and out: no sample steps further than half again the tone's own. The
// game runs while it is heard, a buffer's worth at a time, and stands while silenced.
TEST_F(apuSynthesis, aDeviceFadesToAndFromSilenceWithoutAStep) {
    write(0x4015, 0x04);
    write(0x4008, 0xFF);
    write(0x400A, 100);
    write(0x400B, 0x08);
    emulateForDevice(*unit, mixCushion::target + 735);
    std::vector<uint16_t> s;
    auto play = [&](int buffers, bool silenced) {
        std::vector<uint8_t> buffer(4096);
        for (int i = 0; i < buffers; ++i) {
            if (!silenced) emulateForDevice(*unit, 1024);
            synthesiseForDevice(*unit, buffer.data(), static_cast<int>(buffer.size()), silenced);
            for (size_t f = 0; f < buffer.size(); f += 4) s.push_back(static_cast<uint16_t>(buffer[f] | buffer[f + 1] << 8));
        }
    };
    play(10, false);
    const size_t pauseAt = s.size();
    play(4, true);
    const size_t resumeAt = s.size();
    play(4, false);
    play(2, true);
    const size_t stepAt = s.size();
    play(1, false);
    play(2, true);
    const int toneStep = largestStep(s, 1024, pauseAt);
    EXPECT_NEAR(toneStep, 557, 557 * 0.2) << "one step of the triangle";
    EXPECT_LE(largestStep(s, 1, s.size()), toneStep * 1.5);
    const size_t fadeFrames = 221;  // 5 ms
    auto silentFrom = [&](size_t from, size_t to) {
        return std::all_of(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(to),
                           [](uint16_t v) { return v == silence; });
    };
    EXPECT_FALSE(silentFrom(pauseAt + fadeFrames - 30, pauseAt + fadeFrames - 20)) << "still fading";
    EXPECT_TRUE(silentFrom(pauseAt + fadeFrames, resumeAt)) << "silent once faded";
    EXPECT_GT(peakToPeak(s, resumeAt + fadeFrames, 1024), 7000) << "the tone at its level again";
    EXPECT_GT(peakToPeak(s, stepAt + fadeFrames, 1024 - fadeFrames), 7000) << "the step's buffer";
    EXPECT_TRUE(silentFrom(stepAt + 1024 + fadeFrames, s.size()));
}

// The first buffer follows a silent console, so it starts where it is asked to: a game
// started silenced is silent from its first frame.
TEST_F(apuSynthesis, aDevicesFirstBufferFadesNothing) {
    pulse1(0xBF, 253);
    emulateForDevice(*unit, mixCushion::target + 735);
    std::vector<uint8_t> buffer(4096);
    EXPECT_TRUE(synthesiseForDevice(*unit, buffer.data(), static_cast<int>(buffer.size()), true));
    for (size_t i = 0; i < buffer.size(); i += 2) ASSERT_EQ(buffer[i] | buffer[i + 1] << 8, silence);
    EXPECT_FALSE(synthesiseForDevice(*unit, buffer.data(), static_cast<int>(buffer.size()), false));
    EXPECT_EQ(buffer[0] | buffer[1] << 8, silence) << "the pulse starts low";
}

}  // namespace
