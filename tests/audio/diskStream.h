#pragma once
// SDL's disk driver, which writes what the device plays into a file, for the audio
// tests: the stream of a game as the device played it, and measures on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/audio/audioFixture.h"

constexpr uint16_t silence = 32768;
constexpr uint16_t pulseStep = 7380;  // volume 15 on the pulse weight
constexpr double frameRate = 44100.0;
// Frames the mixer fills itself, before the hook is installed and after it is removed.
constexpr uint16_t mixerFill = 0x8080;

// An environment variable for a test, put back as it was.
class scopedEnvironment {
public:
    scopedEnvironment(const char* variable, const char* value) : name(variable) {
        const char* before = std::getenv(variable);
        had = before != nullptr;
        if (had) previous = before;
        setenv(variable, value, 1);
    }
    ~scopedEnvironment() {
        if (had)
            setenv(name.c_str(), previous.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    scopedEnvironment(const scopedEnvironment&) = delete;
    scopedEnvironment& operator=(const scopedEnvironment&) = delete;

private:
    std::string name, previous;
    bool had = false;
};

class diskStream : public audioGame {
protected:
    void SetUp() override {
        driver = std::make_unique<scopedEnvironment>("SDL_AUDIODRIVER", "disk");
        audioGame::SetUp();
    }
    void TearDown() override {
        audioGame::TearDown();
        streamFile.reset();
        driver.reset();
    }

    // The file the device's next opening writes to.
    void recordInto(const std::string& name) {
        streamPath = folder.file(name);
        streamFile.reset();  // puts the variable back before it is set again
        streamFile = std::make_unique<scopedEnvironment>("SDL_DISKAUDIOFILE", streamPath.c_str());
    }
    void beginRecordedGame(const std::string& name) {
        recordInto(name);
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
        ASSERT_TRUE(waitFor([&] { return written() >= target; }, 60000));
    }
    // The left channel of the recorded stream, checking that the right one is the same.
    std::vector<uint16_t> recordedStream() {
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
    // Ends the game (which closes the file) and returns its stream.
    std::vector<uint16_t> endRecordedGame() {
        endGame();
        return recordedStream();
    }

    std::unique_ptr<scopedEnvironment> driver, streamFile;
    std::string streamPath;
};

// The stream without its leading and trailing frames of the given value.
inline std::vector<uint16_t> trimmed(const std::vector<uint16_t>& s, uint16_t value) {
    auto differs = [&](uint16_t v) { return v != value; };
    auto first = std::find_if(s.begin(), s.end(), differs);
    auto last = std::find_if(s.rbegin(), s.rend(), differs).base();
    return first < last ? std::vector<uint16_t>(first, last) : std::vector<uint16_t>();
}

inline double risingEdgesPerSecond(const std::vector<uint16_t>& s, uint16_t threshold) {
    int edges = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < threshold && s[i] >= threshold) ++edges;
    return edges * frameRate / static_cast<double>(s.size());
}
