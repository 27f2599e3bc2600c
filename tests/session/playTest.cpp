// A game started as the main window starts it (the program folder's settings and
// shaders, the program's video, sound and keyboard, through the game session) under the
// test run's X server with Mesa's OpenGL and SDL's dummy audio.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/programObjects.h"
#include "audio/audio.h"
#include "core/cartridge.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "core/palette.h"
#include "core/sessionLinks.h"
#include "tests/support/inesBuilder.h"
#include "tests/support/sdlKeys.h"
#include "tools/play/launcher.h"
#include "video/video.h"

namespace {

using steadyClock = std::chrono::steady_clock;

constexpr uint8_t backdrop = 0x21;  // light blue
constexpr uint16_t silence = 32768;

// Waits for the PPU, sets the backdrop colour, starts a pulse tone, then writes
// battery-backed PRG RAM forever.
inesBuilder toneGame() {
    inesBuilder image(1, 1, 0x02);
    const uint8_t program[] = {
        0x2C, 0x02, 0x20, 0x10, 0xFB,  // BIT $2002, BPL (twice: the PPU is warm)
        0x2C, 0x02, 0x20, 0x10, 0xFB,
        0xA9, 0x3F, 0x8D, 0x06, 0x20, 0xA9, 0x00, 0x8D, 0x06, 0x20,  // PPU address $3F00
        0xA9, backdrop, 0x8D, 0x07, 0x20,                            // the backdrop colour
        0xA9, 0x01, 0x8D, 0x15, 0x40,  // pulse 1 on, 440 Hz at full constant volume
        0xA9, 0xBF, 0x8D, 0x00, 0x40,
        0xA9, 0xFD, 0x8D, 0x02, 0x40,
        0xA9, 0x08, 0x8D, 0x03, 0x40,
        0xEE, 0x00, 0x60, 0x4C, 0x2D, 0x80,  // INC $6000, JMP to it
    };
    static_assert(sizeof program == 0x33, "the loop sits at $802D");
    std::copy(std::begin(program), std::end(program), image.prg.begin());
    image.prg[0x3FFC] = 0x00;
    image.prg[0x3FFD] = 0x80;
    return image;
}

// What the mixer played, block by block: whether every sample of a block was silence.
struct playedSound {
    std::mutex lock;
    std::vector<bool> silentBlocks;

    size_t count() {
        std::lock_guard<std::mutex> guard(lock);
        return silentBlocks.size();
    }
    // Silent and loud blocks from block `from` on.
    std::pair<size_t, size_t> since(size_t from) {
        std::lock_guard<std::mutex> guard(lock);
        size_t silent = 0, loud = 0;
        for (size_t i = from; i < silentBlocks.size(); ++i) (silentBlocks[i] ? silent : loud) += 1;
        return {silent, loud};
    }
};
playedSound played;

// The mixer's final output, on its thread.
void tapMixer(void*, Uint8* stream, int len) {
    bool silent = true;
    for (int i = 0; i + 1 < len; i += 2)
        if ((stream[i] | stream[i + 1] << 8) != silence) silent = false;
    std::lock_guard<std::mutex> guard(played.lock);
    played.silentBlocks.push_back(silent);
}

// The user's side of the game, played from the main window's event service: watches
// the game run in its window with its tone, pauses it, looks at the paused frame and
// listens to the silence, then ends it.
struct player {
    enum stage { starting, running, pausing, paused, ending } at = starting;
    steadyClock::time_point startedAt = steadyClock::now();
    steadyClock::time_point pausedAt;
    size_t blocksAtStart = 0, blocksAtPause = 0;
    bool windowShown = false;
    int windowWidth = 0, windowHeight = 0;
    std::vector<uint32_t> picture;
    int pictureWidth = 0, pictureHeight = 0;
    size_t loudBeforePause = 0;
    std::pair<size_t, size_t> whilePaused{0, 0};
    bool audioSilenced = false;
    uint32_t framesAtPause = 0, framesAtEnd = 0;

    void serve() {
        gameSession& game = *gGameSession;
        // A stage that never comes must fail the test, not hang it.
        if (steadyClock::now() - startedAt > std::chrono::minutes(5)) game.running = false;
        switch (at) {
        case starting:
            blocksAtStart = played.count();
            Mix_SetPostMix(tapMixer, nullptr);
            at = running;
            break;
        case running:
            if (game.frameCount < 30 || played.since(blocksAtStart).second < 4) break;
            windowShown = gVideo->window && gVideo->windowOpen;
            if (windowShown) SDL_GetWindowSize(gVideo->window, &windowWidth, &windowHeight);
            loudBeforePause = played.since(blocksAtStart).second;
            pushKey(SDL_SCANCODE_F3);
            at = pausing;
            break;
        case pausing:
            if (game.pauseMode != 1) break;
            framesAtPause = game.frameCount;
            pausedAt = steadyClock::now();
            // A block or two may have been mixed before the silence began.
            blocksAtPause = played.count() + 2;
            at = paused;
            break;
        case paused:
            if (steadyClock::now() - pausedAt < std::chrono::milliseconds(400)) break;
            // The paused frame stays complete: drawing it again shows what the window shows.
            gVideo->readFrame(picture, pictureWidth, pictureHeight);
            whilePaused = played.since(blocksAtPause);
            audioSilenced = gAudio->isSilenced();
            framesAtEnd = game.frameCount;
            Mix_SetPostMix(nullptr, nullptr);
            pushKey(SDL_SCANCODE_ESCAPE);
            at = ending;
            break;
        case ending:
            break;
        }
    }
};
player* currentPlayer = nullptr;
void servePlayer() { currentPlayer->serve(); }

class playedGame : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(MIRVO_SHADERS, programFolder.file("shader"));
        romPath = gameFolder.file("tone.nes");
        writeFileBytes(romPath, toneGame().bytes());
    }
    void TearDown() override {
        gSessionLinks.serveWindowEvents = nullptr;
        // A failed check may leave the program's objects up.
        if (gVideo) destroyProgramObjects();
    }

    std::string logText() const {
        std::string all;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(programFolder.file("log"), ec)) {
            const std::vector<uint8_t> bytes = readFileBytes(entry.path().string());
            all.append(bytes.begin(), bytes.end());
        }
        return all;
    }

    tempFolder programFolder;
    tempFolder gameFolder;
    std::string romPath;
};

// Two games in a row, as the main window plays them: each opens its window and its
// sound anew, and writes its battery file.
TEST_F(playedGame, eachOfTwoGamesRunsInItsWindowPausesIntoSilenceEndsOnTheKeyAndKeepsTheBattery) {
    ASSERT_TRUE(createProgramObjects(programFolder.path)) << SDL_GetError();
    gSessionLinks.serveWindowEvents = servePlayer;
    uint32_t colours[64];
    setDefaultPalette(colours);
    for (int game = 1; game <= 2; ++game) {
        SCOPED_TRACE("game " + std::to_string(game));
        std::filesystem::remove(gameFolder.file("tone.sav"));
        player user;
        currentPlayer = &user;
        gCartridge->loadRom(romPath);
        ASSERT_TRUE(gCartridge->loaded);
        playGame();
        EXPECT_EQ(gGameSession, nullptr);
        EXPECT_EQ(gVideo->window, nullptr);

        ASSERT_EQ(user.at, player::ending) << "the game did not get through its stages; log: " << logText();
        EXPECT_TRUE(user.windowShown) << logText();
        EXPECT_EQ(user.windowWidth, 512);  // no settings file: the middle size
        EXPECT_EQ(user.windowHeight, 480);
        ASSERT_EQ(user.pictureWidth, 512);
        ASSERT_EQ(user.pictureHeight, 480);
        EXPECT_EQ(std::count(user.picture.begin(), user.picture.end(), colours[backdrop]),
                  static_cast<long>(user.picture.size()))
            << "the picture is not the game's backdrop colour";

        EXPECT_GE(user.loudBeforePause, 4u);
        EXPECT_GE(user.whilePaused.first, 5u) << "the mixer played nothing while paused";
        EXPECT_EQ(user.whilePaused.second, 0u) << "sound while paused";
        EXPECT_TRUE(user.audioSilenced);
        EXPECT_EQ(user.framesAtEnd, user.framesAtPause) << "frames moved on while paused";

        const std::vector<uint8_t> battery = readFileBytes(gameFolder.file("tone.sav"));
        ASSERT_EQ(battery.size(), 8192u);
        EXPECT_NE(battery[0], 0);
    }
    destroyProgramObjects();
    EXPECT_TRUE(std::filesystem::exists(programFolder.file("mirvo.ini")));
}

// The launcher's interface as other checks call it.
TEST_F(playedGame, theLauncherEndsAfterItsFramesOrExitsWith3AndOneLine) {
    std::ostringstream err;
    const char* frames[] = {"mirvo-play", "--frames", "20", romPath.c_str()};
    EXPECT_EQ(playMain(4, frames, programFolder.path, err), 0);
    EXPECT_EQ(err.str(), "");
    const std::vector<uint8_t> battery = readFileBytes(gameFolder.file("tone.sav"));
    ASSERT_EQ(battery.size(), 8192u);
    EXPECT_NE(battery[0], 0);
    EXPECT_TRUE(std::filesystem::exists(programFolder.file("mirvo.ini")));

    const std::string missing = gameFolder.file("missing.nes");
    const std::string truncated = gameFolder.file("truncated.nes");
    std::vector<uint8_t> cut = toneGame().bytes();
    cut.resize(cut.size() / 2);
    writeFileBytes(truncated, cut);
    const std::vector<std::vector<const char*>> bad = {
        {"mirvo-play", missing.c_str()},
        {"mirvo-play", truncated.c_str()},
        {"mirvo-play"},
        {"mirvo-play", "--frames", "0", romPath.c_str()},
        {"mirvo-play", "--frames", romPath.c_str()},
        {"mirvo-play", romPath.c_str(), romPath.c_str()},
    };
    for (const auto& args : bad) {
        std::ostringstream one;
        EXPECT_EQ(playMain(static_cast<int>(args.size()), args.data(), programFolder.path, one), 3);
        const std::string line = one.str();
        EXPECT_EQ(line.rfind("mirvo-play: ", 0), 0u) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    }
    EXPECT_EQ(gGameSession, nullptr);
}

// Lines of the launcher's own, among whatever the libraries print.
size_t launcherLines(const std::vector<uint8_t>& output) {
    std::istringstream in(std::string(output.begin(), output.end()));
    size_t lines = 0;
    for (std::string line; std::getline(in, line);) lines += line.rfind("mirvo-play: ", 0) == 0;
    return lines;
}

// The program itself, copied into a program folder of its own with the shaders.
TEST_F(playedGame, theLauncherProgramPlaysFromItsFolder) {
    const std::string program = programFolder.file("mirvo-play");
    std::filesystem::copy_file(std::string(MIRVO_BINARY_DIR) + "/mirvo-play", program);
    const std::string out = gameFolder.file("out.txt");
    const auto runWith = [&](const std::string& arguments) {
        // Its SDL_Quit unloads the driver this process does not hold: leaks unnamed.
        const std::string command =
            "ASAN_OPTIONS=detect_leaks=0 '" + program + "' " + arguments + " 2> '" + out + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    EXPECT_EQ(runWith("--frames 5 '" + romPath + "'"), 0);
    EXPECT_EQ(launcherLines(readFileBytes(out)), 0u);
    EXPECT_EQ(readFileBytes(gameFolder.file("tone.sav")).size(), 8192u);
    EXPECT_TRUE(std::filesystem::exists(programFolder.file("mirvo.ini")));

    EXPECT_EQ(runWith("'" + gameFolder.file("missing.nes") + "'"), 3);
    EXPECT_EQ(launcherLines(readFileBytes(out)), 1u);
}

// A ROM named relative to the folder the launcher starts in is remembered by its whole
// path, so a main window started from elsewhere finds it.
TEST_F(playedGame, theLauncherRemembersARelativeRomByItsWholePath) {
    const std::string program = programFolder.file("mirvo-play");
    std::filesystem::copy_file(std::string(MIRVO_BINARY_DIR) + "/mirvo-play", program);
    const std::string rom = std::filesystem::path(romPath).filename().string();
    const std::string command = "cd '" + gameFolder.path + "' && ASAN_OPTIONS=detect_leaks=0 '" + program +
                                "' --frames 5 '" + rom + "' 2> /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const std::vector<uint8_t> settings = readFileBytes(programFolder.file("mirvo.ini"));
    const std::string text(settings.begin(), settings.end());
    EXPECT_NE(text.find("\ngamePath:" + romPath + "\n"), std::string::npos) << text;
}

}  // namespace
