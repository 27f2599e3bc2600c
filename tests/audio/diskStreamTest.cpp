#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "tests/audio/audioFixture.h"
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

}  // namespace
