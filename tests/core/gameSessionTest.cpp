// The game session's main loop, driven through real SDL (dummy drivers) with a fake
// clock, a fake video that paces frames by it, a fake audio and key events pushed into
// SDL's queue as the game window would deliver them.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/apu.h"
#include "core/cpu.h"
#include "core/gameSession.h"
#include "core/input.h"
#include "core/ppu.h"
#include "core/sessionLinks.h"
#include "core/sessionSound.h"
#include "tests/support/inesBuilder.h"
#include "tests/support/sdlKeys.h"
#include "tools/romtest/runner.h"

namespace {

constexpr int64_t frameInterval = 16000;

std::atomic<int64_t> fakeNow{0};
int64_t fakeClock() { return fakeNow.load(); }

class fakeAudio : public sessionAudio {
public:
    std::vector<std::string>* calls = nullptr;
    std::atomic<bool> silenced{false};
    std::vector<bool> history;  // every change, in order
    bool startedAfterReset = false;
    bool stoppedBeforeTeardown = false;

    void start() override {
        calls->push_back("audio start");
        startedAfterReset = gCpu && gCpu->pc == 0x8000 && gApu;
        silenced = false;
    }
    void stop() override {
        calls->push_back("audio stop");
        stoppedBeforeTeardown = SDL_WasInit(SDL_INIT_AUDIO) != 0 && gApu && gPpu && gCpu;
    }
    void setSilenced(bool silence) override {
        std::lock_guard<std::mutex> guard(lock);
        silenced = silence;
        history.push_back(silence);
    }
    std::vector<bool> changes() {
        std::lock_guard<std::mutex> guard(lock);
        return history;
    }

private:
    std::mutex lock;
};

// What one presented frame showed.
struct presentation {
    uint32_t frameCount;  // frames the game had moved on from
    bool silenced;
    uint32_t cpuCycles;
    uint32_t ppuFrames;
};

// Paces frames by the fake clock as the real video does, records each presented frame,
// and plays the key script: keys pushed right after the presentation they name; the
// end key after the last one.
class fakeVideo : public sessionVideo {
public:
    std::vector<std::string>* calls = nullptr;
    fakeAudio* audio = nullptr;
    std::vector<std::pair<int, SDL_Scancode>> keys;
    int presentations = 5;
    std::vector<presentation> shown;
    int prepares = 0;
    int emulatedWhileWaiting = 0;  // instructions run between two calls of one wait
    int64_t deadline = 0;
    bool notDue = false;
    uint32_t waitingCycles = 0;

    void beginSession() override {
        calls->push_back("begin");
        deadline = fakeNow;
        notDue = false;
        shown.clear();
    }
    void drawFrame() override {
        const bool waitedBefore = notDue;
        notDue = fakeNow - deadline < frameInterval;
        if (notDue) {
            if (waitedBefore && waitingCycles != gCpu->cycles) ++emulatedWhileWaiting;
            waitingCycles = gCpu->cycles;
            return;
        }
        deadline += frameInterval;
        shown.push_back({gGameSession->frameCount, audio->silenced, gCpu->cycles, gPpu->frameCounter});
        const int index = static_cast<int>(shown.size()) - 1;
        for (const auto& key : keys)
            if (key.first == index) pushKey(key.second);
        if (index == presentations - 1) pushKey(SDL_SCANCODE_ESCAPE);
    }
    bool frameNotDue() const override { return notDue; }
    void prepareFrame() override { ++prepares; }
    void endSession() override { calls->push_back("end"); }
};

// Each wait costs a millisecond of the fake clock.
struct waitLog {
    int yields = 0;
    int64_t stallOnce = 0;  // added to the clock by the next wait
};

fakeVideo* currentVideo = nullptr;
waitLog* currentWaits = nullptr;
std::vector<uint32_t>* currentRefreshes = nullptr;
void (*windowService)() = nullptr;
int windowServices = 0;

void fakeYield() {
    waitLog& w = *currentWaits;
    ++w.yields;
    fakeNow += 1000 + w.stallOnce;
    w.stallOnce = 0;
}

void countWindowService() {
    ++windowServices;
    if (windowService) windowService();
}

void refreshRamViewer() { currentRefreshes->push_back(gGameSession->frameCount); }

// INC $6000 forever: every frame writes battery-backed PRG RAM.
inesBuilder batteryGame() {
    inesBuilder image(1, 1, 0x02);
    const uint8_t program[] = {0xEE, 0x00, 0x60, 0x4C, 0x00, 0x80};
    std::copy(std::begin(program), std::end(program), image.prg.begin());
    image.prg[0x3FFC] = 0x00;
    image.prg[0x3FFD] = 0x80;
    return image;
}

class gameLoop : public coreFixture {
protected:
    void SetUp() override {
        coreFixture::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Headless: with a display, SDL's session-bus connection autolaunches through
        // X11, and libdbus keeps that memory until exit.
        unsetenv("DISPLAY");
        gInput = new input;
        fakeNow = 1000000;
        video.calls = audio.calls = &calls;
        video.audio = &audio;
        currentVideo = &video;
        currentWaits = &waits;
        currentRefreshes = &refreshes;
        windowService = nullptr;
        windowServices = 0;
        gSessionLinks = sessionLinks{&video, &audio, countWindowService, fakeClock, fakeYield};
        gLinks.refreshRamViewer = refreshRamViewer;
    }
    void TearDown() override {
        gSessionLinks = sessionLinks();
        delete gInput;
        gInput = nullptr;
        coreFixture::TearDown();
    }

    void play() {
        playGame();
        EXPECT_EQ(gGameSession, nullptr);
        EXPECT_TRUE(!gCpu && !gPpu && !gApu);
        EXPECT_EQ(SDL_WasInit(0), 0u);
        EXPECT_EQ(video.emulatedWhileWaiting, 0);
    }

    std::vector<std::string> calls;
    fakeAudio audio;
    fakeVideo video;
    waitLog waits;
    std::vector<uint32_t> refreshes;
};

struct pauseCase {
    const char* name;
    std::vector<std::pair<int, SDL_Scancode>> keys;  // pressed after presentation n
    std::vector<uint32_t> shown;                     // frame count at each presentation
    std::vector<uint32_t> refreshes;                 // frame count at each RAM viewer refresh
    const char* silence;                             // per presentation: S silent, - sounding
};

constexpr SDL_Scancode pauseKey = SDL_SCANCODE_F3, stepKey = SDL_SCANCODE_F4;

// Keys arrive while the frame is not due (right after a presentation), so each change
// is taken up by the next presentation. Every frame step emulates exactly one frame.
const pauseCase pauseCases[] = {
    {"pauseThenResume", {{1, pauseKey}, {3, pauseKey}}, {0, 1, 2, 2, 2, 3}, {2}, "---SS-"},
    {"stepWhilePaused", {{1, pauseKey}, {3, stepKey}}, {0, 1, 2, 2, 2, 3, 3}, {2, 2, 3}, "---SS-S"},
    {"stepWhileRunning", {{1, stepKey}}, {0, 1, 2, 3, 3}, {2, 3}, "----S"},
    {"pauseDuringAStep", {{1, pauseKey}, {3, stepKey}, {4, pauseKey}}, {0, 1, 2, 2, 2, 3, 3}, {2, 2, 3}, "---SS-S"},
    {"twoStepsInARow",
     {{1, pauseKey}, {3, stepKey}, {5, stepKey}},
     {0, 1, 2, 2, 2, 3, 3, 4, 4},
     {2, 2, 3, 3, 4},
     "---SS-S-S"},
};

TEST_F(gameLoop, pauseAndFrameStepFollowTheTable) {
    for (const pauseCase& c : pauseCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadImage(batteryGame()));
        video.keys = c.keys;
        video.presentations = static_cast<int>(c.shown.size());
        refreshes.clear();
        play();
        std::vector<uint32_t> shown;
        std::string silence;
        for (const presentation& p : video.shown) {
            shown.push_back(p.frameCount);
            silence += p.silenced ? 'S' : '-';
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(silence, c.silence);
    }
}

TEST_F(gameLoop, whilePausedStateRequestsWaitAndTheEndKeyEndsTheGameAtOnce) {
    ASSERT_TRUE(loadImage(batteryGame()));
    const std::string stateFile = folder.file("game.sta");
    video.keys = {{1, pauseKey}, {2, SDL_SCANCODE_F1}};
    video.presentations = 6;
    play();
    ASSERT_EQ(video.shown.size(), 6u);
    EXPECT_EQ(video.shown.back().frameCount, 2u);
    EXPECT_FALSE(std::filesystem::exists(stateFile));

    video.keys = {{1, pauseKey}, {2, SDL_SCANCODE_F1}, {3, pauseKey}};
    play();
    EXPECT_TRUE(std::filesystem::exists(stateFile));
}

TEST_F(gameLoop, twoGamesInARowEachStartFromZeroAndTearDownInOrder) {
    const std::string battery = folder.file("game.sav");
    video.presentations = 3;
    ASSERT_TRUE(loadImage(batteryGame()));
    play();
    const std::vector<presentation> first = video.shown;
    EXPECT_EQ(video.prepares, 3);
    const std::vector<uint8_t> saved = readFileBytes(battery);
    ASSERT_EQ(saved.size(), 8192u);
    EXPECT_NE(saved[0], 0);

    ASSERT_TRUE(loadImage(batteryGame()));
    play();
    ASSERT_EQ(video.shown.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(video.shown[i].frameCount, first[i].frameCount);
        EXPECT_EQ(video.shown[i].cpuCycles, first[i].cpuCycles);
        EXPECT_EQ(video.shown[i].ppuFrames, first[i].ppuFrames);
    }
    const std::vector<std::string> game = {"begin", "audio start", "end", "audio stop"};
    std::vector<std::string> both = game;
    both.insert(both.end(), game.begin(), game.end());
    EXPECT_EQ(calls, both);
    EXPECT_TRUE(audio.startedAfterReset);
    EXPECT_TRUE(audio.stoppedBeforeTeardown);
    // The loop waits for each frame in steps of a millisecond instead of spinning.
    EXPECT_GE(waits.yields, 2 * 3 * 15);
    EXPECT_GT(windowServices, 2 * 3 * 15);
}

TEST_F(gameLoop, theFrameLimitEndsTheGameWithOrWithoutLinks) {
    ASSERT_TRUE(loadImage(batteryGame()));
    video.presentations = 100;
    gGameSession = new gameSession(sessionStart::game);
    gGameSession->frameLimit = 4;
    gGameSession->run();
    EXPECT_EQ(video.shown.size(), 4u);

    gSessionLinks = sessionLinks();
    gLinks.refreshRamViewer = nullptr;
    std::filesystem::remove(folder.file("game.sav"));
    ASSERT_TRUE(loadImage(batteryGame()));
    gGameSession = new gameSession(sessionStart::game);
    gGameSession->frameLimit = 3;
    gGameSession->run();
    EXPECT_EQ(gGameSession, nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder.file("game.sav")));
}

TEST_F(gameLoop, noGameLoadedOrNoSdlOpensNothing) {
    play();
    EXPECT_TRUE(calls.empty());

    ASSERT_TRUE(loadImage(batteryGame()));
    setenv("SDL_VIDEODRIVER", "none-such", 1);
    play();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.file("game.sav")));
}

struct stallScript {
    bool dialogDone = false;
    bool dialogSilenced = false;
    bool stallDone = false;
};
stallScript* currentStalls = nullptr;

// After the second presentation one wait of the loop itself takes 150 ms; after the
// fifth a modal dialog holds the loop inside the main window's service for 150 ms, so
// only the watch can silence the sound.
void stallingService() {
    stallScript& s = *currentStalls;
    const size_t shown = currentVideo->shown.size();
    if (shown == 5 && !s.dialogDone) {
        s.dialogDone = true;
        fakeNow += 150000;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!currentVideo->audio->silenced && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        s.dialogSilenced = currentVideo->audio->silenced;
    }
    if (shown == 2 && !s.stallDone) {
        s.stallDone = true;
        currentWaits->stallOnce = 150000;
    }
}

TEST_F(gameLoop, theSoundGoesSilentWhileNoFrameCompletesAndReturnsWithTheGame) {
    ASSERT_TRUE(loadImage(batteryGame()));
    stallScript stalls;
    currentStalls = &stalls;
    windowService = stallingService;
    video.presentations = 8;
    play();
    EXPECT_TRUE(stalls.dialogSilenced);
    ASSERT_EQ(video.shown.size(), 8u);
    EXPECT_TRUE(video.shown[2].silenced);
    EXPECT_TRUE(video.shown[5].silenced);
    EXPECT_FALSE(video.shown[7].silenced);
    EXPECT_EQ(video.shown[7].frameCount, 7u);
    EXPECT_EQ(audio.changes(), (std::vector<bool>{true, false, true, false}));
}

TEST(gameSessionTools, theRomRunnerAndAPlainSessionStartNothing) {
    {
        gameSession plain;
        EXPECT_EQ(SDL_WasInit(0), 0u);
    }
    tempFolder folder;
    writeFileBytes(folder.file("game.nes"), batteryGame().bytes());
    romOptions options;
    options.romPath = folder.file("game.nes");
    options.frames = 4;
    options.saveFrames = {2};
    options.loadFrames = {3};
    const romRun run = runRom(options);
    EXPECT_EQ(run.frames, 4u);
    EXPECT_TRUE(run.stateProblems.empty());
    EXPECT_EQ(SDL_WasInit(0), 0u);
    EXPECT_TRUE(!gCpu && !gPpu && !gApu && !gGameSession);
}

}  // namespace
