#include "core/gameSession.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "core/cartridge.h"
#include "core/coreLinks.h"
#include "core/emulation.h"
#include "core/globals.h"
#include "core/input.h"
#include "core/ppu.h"
#include "core/sdlStart.h"
#include "core/sessionLinks.h"
#include "core/sessionSound.h"

sessionLinks gSessionLinks;

namespace {

// Polling SDL's events costs microseconds with a window, a pass a few nanoseconds: a
// pass that emulates serves the events only every so many passes (well under a
// millisecond of emulation); a pass that waits serves them every time.
constexpr uint32_t passesPerEventService = 4096;

int64_t steadyMicroseconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration_cast<std::chrono::microseconds>(clock::now().time_since_epoch()).count();
}

int64_t now() {
    return gSessionLinks.clockMicroseconds ? gSessionLinks.clockMicroseconds() : steadyMicroseconds();
}

void yieldProcessor() {
    if (gSessionLinks.yieldProcessor) gSessionLinks.yieldProcessor();
    else std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

gameSession::gameSession(sessionStart start) {
    if (start != sessionStart::game) return;
    // Without a sound device the game runs silent: the start-up has said so once.
    std::string audioProblem;
    if (!startSdl(audioProblem)) return;
    sdlStarted = true;
    createGameObjects();
    ownsGameObjects = true;
}

gameSession::~gameSession() {
    if (startedAudio) {
        sound.reset();
        startedAudio->stop();
    }
    if (sdlStarted) SDL_Quit();
    if (ownsGameObjects) destroyGameObjects();
}

void gameSession::run() {
    if (ownsGameObjects && gCartridge && gCartridge->loaded) {
        begin();
        while (running) pass();
        if (gSessionLinks.video) gSessionLinks.video->endSession();
        gCartridge->saveBatteryRam();
    }
    if (gGameSession == this) gGameSession = nullptr;
    delete this;
}

void gameSession::begin() {
    if (gSessionLinks.video) gSessionLinks.video->beginSession();
    resetGameObjects();
    if (gSessionLinks.audio) {
        startedAudio = gSessionLinks.audio;
        startedAudio->start();
        sound = std::make_unique<sessionSound>(*startedAudio, now);
    }
    if (gInput) gInput->resetPads();
    frameNotDue = false;
    running = true;
    pauseMode = 0;
    pendingMode = -1;
}

void gameSession::pass() {
    const bool emulating = pauseMode != 1 && !frameNotDue;
    if (emulating) cpuStep(dotsPerCpuCycle);
    if (gPpu->frameComplete) frameStep();
    if (pauseMode != 1 && !frameNotDue) irqStep();
    // Waiting for the frame to fall due, or paused: nothing to do until the clock moves.
    if (!emulating) serveEvents(true);
    else if (--passesUntilEvents == 0) serveEvents(false);
}

void gameSession::frameStep() {
    sessionVideo* video = gSessionLinks.video;
    if (video) {
        video->drawFrame();
        frameNotDue = video->frameNotDue();
    }
    // Only a presented frame advances the pause state, so a frame step taken up while
    // the frame waits still emulates one more frame before pausing.
    if (frameNotDue) return;
    advancePauseMode();
    if (pauseMode == 1) return;
    if (video) video->prepareFrame();
    frameEnd();
    ++frameCount;
    if (sound) sound->framePassed(now());
    if (frameLimit && frameCount >= frameLimit) running = false;
}

void gameSession::advancePauseMode() {
    bool changed = pauseMode > 1;
    if (pauseMode > 1) --pauseMode;
    if (pendingMode != -1) {
        pauseMode = pendingMode;
        pendingMode = -1;
        changed = true;
    }
    // The RAM viewer shows the frame the game pauses on, also when a step ends there.
    if (changed && pauseMode > 0 && gLinks.refreshRamViewer) gLinks.refreshRamViewer();
    if (sound) sound->setPaused(pauseMode == 1);
}

void gameSession::serveEvents(bool waiting) {
    passesUntilEvents = passesPerEventService;
    // A modal dialog may hold the loop inside the main window's service.
    if (sound) sound->allowWatch();
    if (waiting) yieldProcessor();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleSdlEvent(event);
    if (gSessionLinks.serveWindowEvents) gSessionLinks.serveWindowEvents();
    if (sound) {
        sound->holdOffWatch();
        sound->update(now());
    }
}

void playGame() {
    gGameSession = new gameSession(sessionStart::game);
    gGameSession->run();
}
