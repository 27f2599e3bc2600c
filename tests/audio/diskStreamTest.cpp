#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <numeric>

#include "core/gameSession.h"
#include "core/input.h"
#include "core/ppu.h"
#include "core/sessionLinks.h"
#include "tests/audio/audioFixture.h"
#include "tests/support/sdlKeys.h"
#include "tests/support/soundAnalysis.h"

namespace {

constexpr uint16_t silence = 32768;
constexpr uint16_t pulseStep = 7380;  // volume 15 on the pulse weight
constexpr double frameRate = 44100.0;

// SDL's disk driver writes what the device plays into a file, in real time.
class diskStream : public audioGame {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        previousDriver = driver ? driver : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        audioGame::SetUp();
    }
    void TearDown() override {
        audioGame::TearDown();
        if (previousDriver.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", previousDriver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }

    void beginRecordedGame(const std::string& name) {
        streamPath = folder.file(name);
        setenv("SDL_DISKAUDIOFILE", streamPath.c_str(), 1);
        beginGame();
    }
    // Waits until the device has written this many more frames. The file lags what was
    // played by at most the writer's buffer, so this counts time as the device does.
    void waitForFrames(size_t frames) {
        auto written = [this] {
            std::error_code ec;
            const auto size = std::filesystem::file_size(streamPath, ec);
            return ec ? size_t{0} : static_cast<size_t>(size / 4);
        };
        const size_t target = written() + frames;
        ASSERT_TRUE(waitFor([&] { return written() >= target; }, 10000));
    }
    // Ends the game (which closes the file) and returns its left channel, checking
    // that the right one is the same.
    std::vector<uint16_t> endRecordedGame() {
        endGame();
        const std::vector<uint8_t> bytes = readFileBytes(streamPath);
        std::vector<uint16_t> left;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
            const uint16_t l = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
            const uint16_t r = static_cast<uint16_t>(bytes[i + 2] | bytes[i + 3] << 8);
            EXPECT_EQ(l, r) << "frame " << i / 4;
            left.push_back(l);
        }
        return left;
    }

    std::string previousDriver;
    std::string streamPath;
};

// Frames the mixer fills itself, before the hook is installed and after it is removed.
constexpr uint16_t mixerFill = 0x8080;

// The stream without its leading and trailing frames of the given value.
std::vector<uint16_t> trimmed(const std::vector<uint16_t>& s, uint16_t value) {
    auto differs = [&](uint16_t v) { return v != value; };
    auto first = std::find_if(s.begin(), s.end(), differs);
    auto last = std::find_if(s.rbegin(), s.rend(), differs).base();
    return first < last ? std::vector<uint16_t>(first, last) : std::vector<uint16_t>();
}

double risingEdgesPerSecond(const std::vector<uint16_t>& s, uint16_t threshold) {
    int edges = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < threshold && s[i] >= threshold) ++edges;
    return edges * frameRate / static_cast<double>(s.size());
}

// A pulse held at volume 15 and 440 Hz comes out at the console's level, 7,380 from
// trough to peak (a fundamental of 4 / pi times half that), centred on silence and in
// tune, in every game.
TEST_F(diskStream, aPulseProgramIsHeardAtItsLevelCentredAndInTuneInEveryGame) {
    loadGame(pulseProgram);
    const double toneHz = 1789773.0 / (16 * 254);
    const double square = 4 / M_PI * 7380 / 2;
    const size_t second = static_cast<size_t>(frameRate);
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        beginRecordedGame("game" + std::to_string(game) + ".raw");
        runInstructions(20);
        waitForFrames(second * 8 / 5);
        // Buffers before the program's writes hold the silent console.
        const std::vector<uint16_t> tone = trimmed(trimmed(endRecordedGame(), mixerFill), silence);
        ASSERT_GT(tone.size(), second * 3 / 2);
        // From half a second on, a second of it.
        EXPECT_NEAR(amplitudeAt(tone, second / 2, second, toneHz), square, square * 0.05);
        EXPECT_NEAR(meanOf(tone, second / 2, second), silence, silence * 0.01);
        EXPECT_NEAR(risingEdgesPerSecond(tone, silence), 440.0, 440.0 * 0.02);
    }
}

// The pulse over a DMC level that stays ($4011 = 64): the output stage takes the level
// off, so a pause and resume in the middle of the tone, and the game's end, step no
// further than the tone's own edges.
TEST_F(diskStream, aPauseAResumeAndTheGamesEndStepNoFurtherThanTheTone) {
    loadGame({
        0xA9, 0x40, 0x8D, 0x11, 0x40,  // LDA #$40, STA $4011
        0xA9, 0x01, 0x8D, 0x15, 0x40,  // LDA #$01, STA $4015
        0xA9, 0xBF, 0x8D, 0x00, 0x40,  // LDA #$BF, STA $4000
        0xA9, 0xFD, 0x8D, 0x02, 0x40,  // LDA #$FD, STA $4002
        0xA9, 0x08, 0x8D, 0x03, 0x40,  // LDA #$08, STA $4003
        0x4C, 0x19, 0x80,              // JMP $8019
    });
    beginRecordedGame("paused.raw");
    runInstructions(2000);  // DMC samples of the level wait in the ring
    waitForFrames(8192);
    gAudio->setSilenced(true);
    waitForFrames(8192);
    gAudio->setSilenced(false);
    waitForFrames(8192);
    const std::vector<uint16_t> s = endRecordedGame();
    const auto sounding = std::find_if(s.begin(), s.end(), [](uint16_t v) { return v != silence && v != mixerFill; });
    ASSERT_LT(sounding - s.begin() + 4096 + 2048, s.end() - s.begin());
    // Past the level's own entry, once the stage has taken it off.
    const size_t from = static_cast<size_t>(sounding - s.begin()) + 2048;
    const int toneStep = largestStep(s, from, from + 4096);
    EXPECT_NEAR(toneStep, pulseStep, pulseStep * 0.02);
    size_t silent = 0;
    for (size_t i = from; i < s.size(); ++i) silent += s[i] == silence;
    EXPECT_GE(silent, 8192u - 1024) << "the pause was silent";
    EXPECT_LE(largestStep(s, from, s.size()), toneStep);
}

TEST_F(diskStream, aPackChunkMixesAroundTheConsolesSilence) {
    writeWav(packFolder + "/tone.wav", sine(1000, 8000, 0.25));
    packFiles({"tone.wav"});
    beginRecordedGame("chunk.raw");
    ASSERT_NE(gAudio->chunks[0], nullptr);
    ASSERT_GE(Mix_PlayChannelTimed(-1, gAudio->chunks[0], 0, -1), 0);
    waitForFrames(16384);
    const std::vector<uint16_t> all = trimmed(endRecordedGame(), mixerFill);
    const std::vector<uint16_t> heard = trimmed(all, silence);
    ASSERT_GT(heard.size(), 9000u);
    const double mean = std::accumulate(heard.begin(), heard.end(), 0.0) / static_cast<double>(heard.size());
    EXPECT_NEAR(mean, silence, 40.0);
    EXPECT_NEAR(*std::max_element(heard.begin(), heard.end()), silence + 8000, 60);
    EXPECT_NEAR(*std::min_element(heard.begin(), heard.end()), silence - 8000, 60);
    EXPECT_NEAR(risingEdgesPerSecond(heard, silence), 1000.0, 20.0);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), silence) << "after the chunk, the console's silence";
}

TEST_F(diskStream, silencedGameAndChunkAreQuietUntilTheyResume) {
    loadGame(pulseProgram);
    writeWav(packFolder + "/tone.wav", sine(1000, 8000, 2.0));
    packFiles({"tone.wav"});
    beginRecordedGame("silenced.raw");
    runInstructions(20);
    ASSERT_GE(Mix_PlayChannelTimed(-1, gAudio->chunks[0], 0, -1), 0);
    waitForFrames(4096);
    gAudio->setSilenced(true);
    waitForFrames(8192);
    gAudio->setSilenced(false);
    waitForFrames(8192);
    const std::vector<uint16_t> s = trimmed(trimmed(endRecordedGame(), mixerFill), silence);
    // The longest run of exact silence inside the sound.
    size_t longest = 0, run = 0, longestEnd = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        run = s[i] == silence ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            longestEnd = i + 1;
        }
    }
    // The stretch the device wrote while silenced, give or take a buffer mixed before a
    // change and the writer's lag.
    EXPECT_GE(longest, 8192u - 1024);
    EXPECT_LE(longest, 8192u + 4096);
    EXPECT_GE(s.size() - longestEnd, 4096u) << "both sound again afterwards";
    const auto after = std::vector<uint16_t>(s.begin() + static_cast<long>(longestEnd), s.end());
    EXPECT_GT(*std::max_element(after.begin(), after.end()), silence + pulseStep)
        << "the pulse and the chunk together";
}

// The game as the main window plays it: the session's loop, the program's sound
// output, frames presented at the console's rate as the game window presents them, and
// the user's keys at given times.
using steadyClock = std::chrono::steady_clock;

// The sound device's clock: the frames the mixer has taken, and since its last buffer
// the steady clock's time, up to a buffer more. SDL's disk driver times its buffers by
// sleeping, which on a busy machine runs slow by percents; a sound card keeps time with
// the frame clock to a small fraction of a percent. So the frames here are presented by
// the device's clock, as beside a card. (A device that drifts is the sound unit's test.)
struct deviceClock {
    std::mutex lock;
    int64_t frames = 0;
    steadyClock::time_point lastBuffer;

    double seconds() {
        std::lock_guard<std::mutex> guard(lock);
        if (frames == 0) return 0;
        const double since = std::chrono::duration<double>(steadyClock::now() - lastBuffer).count();
        return (static_cast<double>(frames) + std::min(since * frameRate, 1024.0)) / frameRate;
    }
};
deviceClock device;
void tapMixer(void*, Uint8*, int len) {
    std::lock_guard<std::mutex> guard(device.lock);
    device.frames += len / 4;
    device.lastBuffer = steadyClock::now();
}

class pacedVideo : public sessionVideo {
public:
    // How late the latest frame was presented, in seconds: a busy machine may hold the
    // game back for longer than the cushion lasts.
    double largestLateness = 0;

    void beginSession() override {
        deadline = device.seconds();
        largestLateness = 0;
    }
    void drawFrame() override {
        const double now = device.seconds();
        notDue = now < deadline;
        if (notDue) return;
        largestLateness = std::max(largestLateness, now - deadline);
        deadline += 1 / 60.0988;
        if (now - deadline > 4 / 60.0988) deadline = now;
    }
    bool frameNotDue() const override { return notDue; }
    void prepareFrame() override {}
    void endSession() override {}

private:
    double deadline = 0;
    bool notDue = false;
};

class programAudio : public sessionAudio {
public:
    void start() override { gAudio->start(); }
    void stop() override { gAudio->stop(); }
    void setSilenced(bool silenced) override { gAudio->setSilenced(silenced); }
};

enum class userAction { pauseKey, stepKey, endByFrameCount, endByStartGame };
struct cue {
    int atMilliseconds;
    userAction action;
};

// The user's side, served from the main window's event service in every waiting pass.
struct userScript {
    std::vector<cue> cues;
    size_t next = 0;
    bool begun = false;
    steadyClock::time_point startedAt;

    void serve() {
        gameSession& game = *gGameSession;
        const auto now = steadyClock::now();
        if (!begun) {
            begun = true;
            startedAt = now;
            Mix_SetPostMix(tapMixer, nullptr);
        }
        // A cue that never comes must fail the test, not hang it.
        if (now - startedAt > std::chrono::seconds(30)) game.running = false;
        for (; next < cues.size() && now - startedAt >= std::chrono::milliseconds(cues[next].atMilliseconds); ++next) {
            switch (cues[next].action) {
            case userAction::pauseKey: pushKey(SDL_SCANCODE_F3); break;
            case userAction::stepKey: pushKey(SDL_SCANCODE_F4); break;
            case userAction::endByFrameCount: game.frameLimit = game.frameCount + 1; break;
            case userAction::endByStartGame: game.running = false; break;
            }
        }
    }
};
userScript* currentScript = nullptr;
void serveScript() { currentScript->serve(); }

class sessionStream : public diskStream {
protected:
    void TearDown() override {
        gSessionLinks = sessionLinks();
        gInput = nullptr;
        diskStream::TearDown();
    }

    // Plays the loaded game through the session to its end and returns the stream the
    // device wrote.
    std::vector<uint16_t> playSession(const std::string& name, const std::vector<cue>& cues) {
        streamPath = folder.file(name);
        setenv("SDL_DISKAUDIOFILE", streamPath.c_str(), 1);
        {
            std::lock_guard<std::mutex> guard(device.lock);
            device.frames = 0;
        }
        userScript script;
        script.cues = cues;
        currentScript = &script;
        gSessionLinks.video = &video;
        gSessionLinks.audio = &output;
        gSessionLinks.serveWindowEvents = serveScript;
        gInput = &pads;
        gGameSession = new gameSession(sessionStart::game);
        gGameSession->run();
        Mix_SetPostMix(nullptr, nullptr);
        EXPECT_EQ(script.next, cues.size()) << "the game ended before its script";
        const std::vector<uint8_t> bytes = readFileBytes(streamPath);
        std::vector<uint16_t> left;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) left.push_back(static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
        return left;
    }

    // The loaded game's sound as mirvo-romtest --wav writes it: each frame's samples
    // through the sound hook as the frame ends.
    std::vector<uint16_t> headlessSound(int frames) {
        createGameObjects();
        resetGameObjects();
        prepareApuOutput(*gApu);
        std::vector<uint16_t> played;
        std::vector<uint8_t> block;
        uint32_t unplayed = gApu->ringCount();
        for (int frame = 0; frame < frames; ++frame) {
            while (!gPpu->frameComplete) cpuStep();
            gApu->sync();
            block.assign(static_cast<size_t>(gApu->ringCount() - unplayed) * 4, 0);
            if (!block.empty()) apuAudioHook(nullptr, block.data(), static_cast<int>(block.size()));
            for (size_t i = 0; i + 3 < block.size(); i += 4)
                played.push_back(static_cast<uint16_t>(block[i] | block[i + 1] << 8));
            unplayed = gApu->ringCount();
            frameEnd();
            irqStep();
        }
        destroyGameObjects();
        return played;
    }

    pacedVideo video;
    programAudio output;
    input pads;
};

// The first sample further than near from silence, or the stream's end.
size_t soundStart(const std::vector<uint16_t>& s, int near) {
    auto away = [&](uint16_t v) { return std::abs(v - silence) > near; };
    return static_cast<size_t>(std::find_if(s.begin(), s.end(), away) - s.begin());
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

    // The cushion holds 70 ms, from which the device takes a buffer at a time; a game
    // held back for longer, by a machine too busy to run it, is played again.
    const double allowedLateness = 0.03;
    std::vector<uint16_t> s;
    for (int attempt = 0; attempt < 3; ++attempt) {
        s = playSession("dmc.raw", {{3500, userAction::endByFrameCount}});
        if (video.largestLateness < allowedLateness) break;
    }
    ASSERT_LT(video.largestLateness, allowedLateness) << "the machine held the game back in every run";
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
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.front(), silence) << "the first buffer";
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

}  // namespace
