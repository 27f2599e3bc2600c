#pragma once
// A game as the session runs it, for the audio tests: a loaded ROM whose pack folder
// exists, gAudio, and begin/end steps in the session's order (SDL's audio up, game
// objects made and reset, audio started; then audio stopped, objects deleted, SDL
// down). The driver is whatever SDL_AUDIODRIVER names (dummy in the test run).

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio.h"
#include "core/apu.h"
#include "core/cpu.h"
#include "core/emulation.h"
#include "core/globals.h"
#include "tests/support/inesBuilder.h"

// 16-bit mono PCM as a WAV file.
inline void writeWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate = 44100) {
    std::vector<uint8_t> out;
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    text("RIFF");
    u32(36 + dataSize);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataSize);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    writeFileBytes(path, out);
}

// A sine of the given frequency and amplitude.
inline std::vector<int16_t> sine(double hz, int amplitude, double seconds, uint32_t rate = 44100) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    return s;
}

// Polls until the condition holds or the time is up; true when it held.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 60000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class audioGame : public coreFixture {
protected:
    void SetUp() override {
        coreFixture::SetUp();
        gAudio = new audio;
        loadGame({0x4C, 0x00, 0x80});  // JMP $8000
    }
    void TearDown() override {
        if (gApu) endGame();
        delete gAudio;
        gAudio = nullptr;
        coreFixture::TearDown();
    }

    // A ROM running the given program from $8000 and its NMI handler from $A000, with
    // its pack folder.
    void loadGame(const std::vector<uint8_t>& program, const std::string& name = "game.nes",
                  const std::vector<uint8_t>& nmi = {0x40}) {
        inesBuilder image(1, 1);
        std::copy(program.begin(), program.end(), image.prg.begin());
        std::copy(nmi.begin(), nmi.end(), image.prg.begin() + 0x2000);
        image.prg[0x3FFA] = 0x00;
        image.prg[0x3FFB] = 0xA0;
        image.prg[0x3FFC] = 0x00;
        image.prg[0x3FFD] = 0x80;
        ASSERT_TRUE(loadImage(image, name));
        packFolder = gCartridge->getPackFolder();
        std::filesystem::create_directories(packFolder);
    }

    void beginGame() {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        createGameObjects();
        resetGameObjects();
        gAudio->start();
    }
    void endGame() {
        gAudio->stop();
        destroyGameObjects();
        SDL_Quit();
    }
    // Files for the loaded game's pack, as the editor leaves them (no "audio.txt").
    void packFiles(const std::vector<std::string>& files) {
        gAudio->audioFiles = files;
        gAudio->rulesFolder = packFolder;
    }
    void runInstructions(int count) {
        for (int i = 0; i < count; ++i) cpuStep();
    }

    std::string packFolder;
};

// Pulse 1 at period 253 (440 Hz), duty 2, constant volume 15, length halted; then a loop.
inline const std::vector<uint8_t> pulseProgram = {
    0xA9, 0x01, 0x8D, 0x15, 0x40,  // LDA #$01, STA $4015
    0xA9, 0xBF, 0x8D, 0x00, 0x40,  // LDA #$BF, STA $4000
    0xA9, 0xFD, 0x8D, 0x02, 0x40,  // LDA #$FD, STA $4002
    0xA9, 0x08, 0x8D, 0x03, 0x40,  // LDA #$08, STA $4003
    0x4C, 0x14, 0x80,              // JMP $8014
};
