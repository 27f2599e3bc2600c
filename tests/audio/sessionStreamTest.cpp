#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/audio/sessionStream.h"
#include "tests/support/soundAnalysis.h"

namespace {

// A pulse held at volume 15 and 440 Hz comes out at the console's level, 7,380 from
// trough to peak (a fundamental of 4 / pi times half that), centred on silence and in
// tune, in every game.
TEST_F(sessionStream, aPulseProgramIsHeardAtItsLevelCentredAndInTuneInEveryGame) {
    loadGame(pulseProgram);
    const double toneHz = 1789773.0 / (16 * 254);
    const double square = 4 / M_PI * 7380 / 2;
    const size_t second = static_cast<size_t>(frameRate);
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        const std::vector<uint16_t> s = playSession("game" + std::to_string(game) + ".raw",
                                                    {{1800, userAction::endByFrameCount}});
        // Buffers before the program's first frame hold the silent console.
        const std::vector<uint16_t> tone = trimmed(trimmed(s, mixerFill), silence);
        ASSERT_GT(tone.size(), second * 3 / 2);
        // From half a second on, a second of it.
        EXPECT_NEAR(amplitudeAt(tone, second / 2, second, toneHz), square, square * 0.05);
        EXPECT_NEAR(meanOf(tone, second / 2, second), silence, silence * 0.01);
        EXPECT_NEAR(risingEdgesPerSecond(tone, silence), 440.0, 440.0 * 0.02);
    }
}

// The pulse over a DMC level that stays ($4011 = 64): the output stage takes the level
// off, so a silence and its end in the middle of the tone, and the game's end, step no
// further than the tone's own edges.
TEST_F(sessionStream, aSilenceItsEndAndTheGamesEndStepNoFurtherThanTheTone) {
    loadGame({
        0xA9, 0x40, 0x8D, 0x11, 0x40,  // LDA #$40, STA $4011
        0xA9, 0x01, 0x8D, 0x15, 0x40,  // LDA #$01, STA $4015
        0xA9, 0xBF, 0x8D, 0x00, 0x40,  // LDA #$BF, STA $4000
        0xA9, 0xFD, 0x8D, 0x02, 0x40,  // LDA #$FD, STA $4002
        0xA9, 0x08, 0x8D, 0x03, 0x40,  // LDA #$08, STA $4003
        0x4C, 0x19, 0x80,              // JMP $8019
    });
    const std::vector<uint16_t> s = playSession(
        "silenced.raw", {{400, userAction::silenceOn}, {600, userAction::silenceOff}, {900, userAction::endByFrameCount}});
    const auto sounding = std::find_if(s.begin(), s.end(), [](uint16_t v) { return v != silence && v != mixerFill; });
    ASSERT_LT(sounding - s.begin() + 4096 + 2048, s.end() - s.begin());
    // Past the level's own entry, once the stage has taken it off.
    const size_t from = static_cast<size_t>(sounding - s.begin()) + 2048;
    const int toneStep = largestStep(s, from, from + 4096);
    EXPECT_NEAR(toneStep, pulseStep, pulseStep * 0.02);
    size_t silent = 0;
    for (size_t i = from; i < s.size(); ++i) silent += s[i] == silence;
    EXPECT_GE(silent, 8820u - 1024) << "the silence was silent";
    EXPECT_LE(largestStep(s, from, s.size()), toneStep);
}

// The game's pulse and a pack's chunk: both are silent while the sound is, and both
// sound again once it ends.
TEST_F(sessionStream, aSilencedGameAndChunkAreQuietUntilTheSilenceEnds) {
    loadGame(pulseProgram);
    writeWav(packFolder + "/tone.wav", sine(1000, 8000, 2.0));
    packFiles({"tone.wav"});
    const std::vector<uint16_t> all =
        playSession("silenced.raw", {{50, userAction::playChunk},
                                     {250, userAction::silenceOn},
                                     {436, userAction::silenceOff},
                                     {700, userAction::endByFrameCount}});
    const std::vector<uint16_t> s = trimmed(trimmed(all, mixerFill), silence);
    // The longest run of exact silence inside the sound.
    size_t longest = 0, run = 0, longestEnd = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        run = s[i] == silence ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            longestEnd = i + 1;
        }
    }
    // The 8,192 frames the device played while silenced, less the fade, give or take
    // the buffer the silence began or ended in.
    EXPECT_GE(longest, 8192u - 1024);
    EXPECT_LE(longest, 8192u + 1024);
    EXPECT_GE(s.size() - longestEnd, 4096u) << "both sound again afterwards";
    const auto after = std::vector<uint16_t>(s.begin() + static_cast<long>(longestEnd), s.end());
    EXPECT_GT(*std::max_element(after.begin(), after.end()), silence + pulseStep)
        << "the pulse and the chunk together";
}

// $4011 written 0 and 64 in turn, 2,017 cycles a period: an 887 Hz square of the DMC's
// output level alone.
const std::vector<uint8_t> dmcSquareProgram = {
    0xA9, 0x00, 0x8D, 0x11, 0x40,  // LDA #$00, STA $4011
    0xA2, 0xC8, 0xCA, 0xD0, 0xFD,  // LDX #200, DEX, BNE
    0xA9, 0x40, 0x8D, 0x11, 0x40,  // LDA #$40, STA $4011
    0xA2, 0xC8, 0xCA, 0xD0, 0xFD,  // LDX #200, DEX, BNE
    0x4C, 0x00, 0x80,              // JMP $8000
};

// The game window plays the DMC as the headless run writes it: every sample, in order,
// one a frame, so the square keeps its fundamental, its pitch and its swing in every
// 20 ms.
TEST_F(sessionStream, theDmcPlaysAsTheHeadlessRunWritesIt) {
    loadGame(dmcSquareProgram);
    const size_t second = static_cast<size_t>(frameRate);
    const std::vector<uint16_t> headless = headlessSound(120);
    ASSERT_GT(headless.size(), second * 3 / 2);
    const double headlessPitch = pitchOf(headless, second / 2, second * 3 / 2);
    ASSERT_NEAR(headlessPitch, 1789773.0 / 2017, 1.0);
    const double headlessFundamental = amplitudeAt(headless, second / 2, second, headlessPitch);
    const int headlessSwing = peakToPeak(headless, second / 2, second);

    const std::vector<uint16_t> s = playSession("dmc.raw", {{3500, userAction::endByFrameCount}});
    const size_t start = soundStart(s, 1000);
    ASSERT_GT(s.size(), start + second * 3) << "three seconds of the square";
    const size_t from = start + second / 2;
    const size_t to = start + second * 3;  // short of the fade at the end
    EXPECT_NEAR(pitchOf(s, from, to), headlessPitch, headlessPitch * 0.001);
    const double fundamental = amplitudeAt(s, from, second, pitchOf(s, from, from + second));
    EXPECT_NEAR(fundamental, headlessFundamental, headlessFundamental * 0.1);
    const size_t block = second / 50;
    int smallest = 65535, largest = 0;
    for (size_t at = from; at + block <= to; at += block) {
        const int swing = peakToPeak(s, at, block);
        smallest = std::min(smallest, swing);
        largest = std::max(largest, swing);
    }
    EXPECT_GE(smallest, headlessSwing * 0.8) << "headless " << headlessSwing;
    EXPECT_LE(largest, headlessSwing * 1.2) << "headless " << headlessSwing;
}

// A triangle held at period 100.
const std::vector<uint8_t> triangleProgram = {
    0xA9, 0x04, 0x8D, 0x15, 0x40,  // LDA #$04, STA $4015
    0xA9, 0xFF, 0x8D, 0x08, 0x40,  // LDA #$FF, STA $4008
    0xA9, 0x64, 0x8D, 0x0A, 0x40,  // LDA #$64, STA $400A
    0xA9, 0x08, 0x8D, 0x0B, 0x40,  // LDA #$08, STA $400B
    0x4C, 0x14, 0x80,              // JMP $8014
};

// Lengths of the stretches of sound from `from` on that lie between two silences of
// at least a frame.
std::vector<size_t> soundsBetweenSilences(const std::vector<uint16_t>& s, size_t from) {
    std::vector<std::pair<size_t, size_t>> silences;
    for (size_t i = from; i < s.size();) {
        size_t end = i;
        while (end < s.size() && s[end] == silence) ++end;
        if (end - i >= 735) silences.emplace_back(i, end);
        i = std::max(end, i + 1);
    }
    std::vector<size_t> sounds;
    for (size_t k = 1; k < silences.size(); ++k) sounds.push_back(silences[k].first - silences[k - 1].second);
    return sounds;
}

// The game starts from the midpoint; pausing, resuming, each frame step and the end of
// the game fade the tone out or in: no sample steps further than half again the tone's
// own largest step. Both ways to end a game end it so.
TEST_F(sessionStream, pauseResumeFrameStepsAndTheEndFadeTheToneWithoutAClick) {
    struct row {
        const char* name;
        userAction end;
    } rows[] = {{"the frame count reached", userAction::endByFrameCount},
                {"Start game pressed again", userAction::endByStartGame}};
    loadGame(triangleProgram);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<cue> cues = {{600, userAction::pauseKey}, {1000, userAction::pauseKey}, {1400, userAction::pauseKey}};
        for (int step = 0; step < 6; ++step) cues.push_back({1700 + 250 * step, userAction::stepKey});
        cues.push_back({3400, userAction::pauseKey});
        cues.push_back({3900, r.end});
        const std::vector<uint16_t> s = playSession("triangle.raw", cues);
        // Before the mixer starts, the device writes its own fill.
        const auto first = std::find_if(s.begin(), s.end(), [](uint16_t v) { return v != mixerFill; });
        ASSERT_NE(first, s.end());
        EXPECT_EQ(*first, silence) << "the first buffer";
        const size_t start = soundStart(s, 0);
        const size_t second = static_cast<size_t>(frameRate);
        ASSERT_GT(s.size(), start + second * 3);
        // The note's own entry at the top of its wave is the console's; from then on, the
        // tone before the first pause sets the measure.
        const int toneStep = largestStep(s, start + second / 20, start + second / 2);
        EXPECT_NEAR(toneStep, 557, 557 * 0.2) << "one step of the triangle";
        EXPECT_LE(largestStep(s, start + 1, s.size()), toneStep * 1.5);
        EXPECT_LE(std::abs(s.back() - silence), mixerFill - silence) << "the stream ends at silence";
        const std::vector<size_t> sounds = soundsBetweenSilences(s, start);
        EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](size_t n) { return n < 4096; }))
            << "no frame step was heard";
    }
}

// Waits for the second vblank after power-up, as a game does before it sets up.
const std::vector<uint8_t> warmUp = {
    0x78, 0xD8,                    // SEI, CLD
    0x2C, 0x02, 0x20, 0x10, 0xFB,  // BIT $2002, BPL: the first vblank
    0x2C, 0x02, 0x20, 0x10, 0xFB,  // the second
};

std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Pulse 1 at 440 Hz with volume 0 and the DMC at level 0; every 60th NMI switches both
// in turn: the DMC to 127 and the pulse to volume 15, then both back.
const std::vector<uint8_t> switchingProgram = joined(warmUp, {
    0xA9, 0x00, 0x8D, 0x11, 0x40,  // $800C: LDA #$00, STA $4011
    0xA9, 0x01, 0x8D, 0x15, 0x40,  // LDA #$01, STA $4015
    0xA9, 0xB0, 0x8D, 0x00, 0x40,  // LDA #$B0, STA $4000: duty 2, volume 0
    0xA9, 0xFD, 0x8D, 0x02, 0x40,  // LDA #$FD, STA $4002
    0xA9, 0x08, 0x8D, 0x03, 0x40,  // LDA #$08, STA $4003
    0xA9, 0x80, 0x8D, 0x00, 0x20,  // LDA #$80, STA $2000: NMI on
    0x4C, 0x2A, 0x80,              // $802A: JMP $802A
});
const std::vector<uint8_t> switchingNmi = {
    0xE6, 0x00, 0xA5, 0x00,        // $A000: INC $00, LDA $00
    0xC9, 0x3C, 0xD0, 0x21,        // CMP #60, BNE $A029
    0xA9, 0x00, 0x85, 0x00,        // LDA #0, STA $00
    0xA5, 0x01, 0x49, 0x01,        // LDA $01, EOR #1
    0x85, 0x01, 0xF0, 0x0B,        // STA $01, BEQ $A01F
    0xA9, 0x7F, 0x8D, 0x11, 0x40,  // $A014: LDA #$7F, STA $4011
    0xA9, 0xBF, 0x8D, 0x00, 0x40,  // LDA #$BF, STA $4000
    0x40,                          // RTI
    0xA9, 0x00, 0x8D, 0x11, 0x40,  // $A01F: LDA #$00, STA $4011
    0xA9, 0xB0, 0x8D, 0x00, 0x40,  // LDA #$B0, STA $4000
    0x40,                          // $A029: RTI
};

struct switchTimes {
    std::vector<size_t> dmc, pulse;
};

// Where the DMC's steps of 27,813 come (a step past 15,000), and where the pulse's edges
// of 7,380 begin and end their runs (a run ends 10 ms after its last edge).
switchTimes switchesOf(const std::vector<uint16_t>& s) {
    switchTimes t;
    const size_t gap = static_cast<size_t>(frameRate / 100);
    size_t lastDmc = 0, lastEdge = 0;
    bool inRun = false;
    for (size_t i = 1; i < s.size(); ++i) {
        const int step = std::abs(s[i] - s[i - 1]);
        if (step > 15000) {
            if (t.dmc.empty() || i - lastDmc > gap) t.dmc.push_back(i);
            lastDmc = i;
        } else if (step > 4000) {
            if (!inRun) t.pulse.push_back(i);
            inRun = true;
            lastEdge = i;
        }
        if (inRun && i - lastEdge > gap) {
            t.pulse.push_back(lastEdge);
            inRun = false;
        }
    }
    return t;
}

// The game window sounds the DMC from the game's first frame and in step with the
// other channels: a pulse and a DMC switch made in the same NMI come out together,
// every one of them, as the headless run plays them.
TEST_F(sessionStream, channelsSwitchedTogetherAreHeardTogetherFromTheFirstFrame) {
    loadGame(switchingProgram, "game.nes", switchingNmi);
    const size_t together = static_cast<size_t>(frameRate * 0.005);
    const switchTimes headless = switchesOf(headlessSound(300));
    ASSERT_EQ(headless.dmc.size(), 4u);
    ASSERT_EQ(headless.pulse.size(), 4u);
    const switchTimes live = switchesOf(playSession("switches.raw", {{4600, userAction::endByFrameCount}}));
    ASSERT_EQ(live.dmc.size(), 4u) << "every DMC switch, the first included";
    EXPECT_EQ(live.pulse.size(), 4u) << "every pulse switch, once";
    auto apartFrom = [](size_t a, size_t b) { return std::max(a, b) - std::min(a, b); };
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        size_t nearest = 0;
        for (size_t p : live.pulse)
            if (apartFrom(p, live.dmc[k]) < apartFrom(nearest, live.dmc[k])) nearest = p;
        EXPECT_LE(apartFrom(nearest, live.dmc[k]), together)
            << "the DMC's switch at " << live.dmc[k] << ", the pulse's nearest at " << nearest;
        EXPECT_LE(apartFrom(live.dmc[k] - live.dmc[0], headless.dmc[k] - headless.dmc[0]), together) << "in step";
    }
}

// Every channel at its loudest a frame after the DMC went to 127, which the output
// stage has taken off by then: the game window keeps it within the range as the
// headless run does, with the headless peak.
TEST_F(sessionStream, theLoudestChannelsStayInTheRangeAsHeadless) {
    loadGame(joined(warmUp, {
        0xA9, 0x7F, 0x8D, 0x11, 0x40,  // $800C: LDA #$7F, STA $4011
        0x2C, 0x02, 0x20, 0x10, 0xFB,  // BIT $2002, BPL: a frame later
        0xA9, 0x0F, 0x8D, 0x15, 0x40,  // LDA #$0F, STA $4015
        0xA9, 0xFF, 0x8D, 0x00, 0x40,  // pulse 1: volume 15, period 200
        0xA9, 0xC8, 0x8D, 0x02, 0x40,
        0xA9, 0x08, 0x8D, 0x03, 0x40,
        0xA9, 0xFF, 0x8D, 0x04, 0x40,  // pulse 2: volume 15, period 150
        0xA9, 0x96, 0x8D, 0x06, 0x40,
        0xA9, 0x08, 0x8D, 0x07, 0x40,
        0xA9, 0xFF, 0x8D, 0x08, 0x40,  // triangle: period 60
        0xA9, 0x3C, 0x8D, 0x0A, 0x40,
        0xA9, 0x08, 0x8D, 0x0B, 0x40,
        0xA9, 0x3F, 0x8D, 0x0C, 0x40,  // noise: volume 15, period 2
        0xA9, 0x02, 0x8D, 0x0E, 0x40,
        0xA9, 0x08, 0x8D, 0x0F, 0x40,
        0x4C, 0x57, 0x80,              // $8057: JMP $8057
    }));
    auto peak = [](const std::vector<uint16_t>& s) {
        int largest = 0;
        for (uint16_t v : s) largest = std::max(largest, std::abs(v - silence));
        return largest;
    };
    const std::vector<uint16_t> headless = headlessSound(90);
    const int headlessPeak = peak(headless);
    ASSERT_LT(headlessPeak, 32767);
    const std::vector<uint16_t> s = playSession("loudest.raw", {{1500, userAction::endByFrameCount}});
    ASSERT_GT(s.size(), 44100u);
    EXPECT_GT(*std::min_element(s.begin(), s.end()), 0);
    EXPECT_LT(*std::max_element(s.begin(), s.end()), 65535);
    EXPECT_NEAR(peak(s), headlessPeak, headlessPeak * 0.1);
}


}  // namespace
