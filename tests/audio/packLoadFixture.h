#pragma once
// A game whose pack files are loaded at its start, with the log it writes, and what
// the tests read from the chunks: their length and pitch.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/audioMeasure.h"
#include "base/programFolders.h"
#include "tests/audio/audioFixture.h"

class packLoadTest : public audioGame {
protected:
    void SetUp() override {
        audioGame::SetUp();
        folders.logFolder = folder.file("log");
        folders.logFile = folders.logFolder + "/log.txt";
        gProgramFolders = &folders;
    }
    void TearDown() override {
        gProgramFolders = nullptr;
        audioGame::TearDown();
    }
    std::vector<std::string> logLines() const {
        std::ifstream in(folders.logFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Writes the files into the pack folder and starts the game with them as its pack.
    void startWith(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files) {
            ASSERT_FALSE(bytes.empty()) << name;
            writeFileBytes(packFolder + "/" + name, bytes);
            names.push_back(name);
        }
        packFiles(names);
        beginGame();
        ASSERT_EQ(gAudio->chunks.size(), names.size());
    }
    // The mixer's own loader on a pack file: whether its chunk holds the same bytes.
    void expectMixersBytes(const std::string& file, const Mix_Chunk* chunk) {
        Mix_Chunk* own = Mix_LoadWAV((packFolder + "/" + file).c_str());
        ASSERT_NE(own, nullptr) << Mix_GetError();
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->alen, own->alen);
        EXPECT_TRUE(chunk->alen == own->alen && std::memcmp(chunk->abuf, own->abuf, own->alen) == 0);
        Mix_FreeChunk(own);
    }
    programFolders folders;
};

constexpr double chunkSecondBytes = 44100.0 * outputFrameBytes;

inline double chunkSeconds(const Mix_Chunk* chunk) { return chunk->alen / chunkSecondBytes; }

// The left channel's fundamental over 0.2 s from the given second, looked for between
// low and high hertz by autocorrelation; 0 when the chunk is shorter.
inline double chunkPitch(const Mix_Chunk* chunk, double from, double low, double high) {
    const size_t start = static_cast<size_t>(from * 44100), length = 8820;
    if ((start + length) * outputFrameBytes + static_cast<size_t>(44100 / low) * outputFrameBytes > chunk->alen)
        return 0;
    const auto left = [&](size_t frame) {
        uint16_t s;
        std::memcpy(&s, chunk->abuf + frame * outputFrameBytes, 2);
        return static_cast<double>(s) - 32768;
    };
    double best = -1e300;
    size_t bestLag = 0;
    for (size_t lag = static_cast<size_t>(44100 / high); lag <= static_cast<size_t>(44100 / low); ++lag) {
        double sum = 0;
        for (size_t i = start; i < start + length; ++i) sum += left(i) * left(i + lag);
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag ? 44100.0 / bestLag : 0;
}
