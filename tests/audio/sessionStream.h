#pragma once
// The game as the main window plays it, for the audio tests: the session's loop, the
// program's sound output through SDL's disk driver, frames presented at the console's
// rate by the device's clock, and the user's keys at given times of it.
//
// The device keeps time with the frames as a sound card does, whatever the machine's
// load: the disk driver does not sleep between buffers, and once it has mixed a buffer
// it waits until the game has presented every frame due by then; the game's mixer calls
// are made there too. So a busy machine slows the whole run down but changes nothing in
// what is played.

#include <SDL_mixer.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "core/gameSession.h"
#include "core/input.h"
#include "core/ppu.h"
#include "core/sessionLinks.h"
#include "tests/audio/diskStream.h"
#include "tests/support/sdlKeys.h"

// The sound device's clock, the frames the mixer has taken, and its gate.
struct gatedDevice {
    // A game that stops presenting frames fails its test rather than holding it.
    static constexpr auto longestWait = std::chrono::seconds(60);

    std::mutex lock;
    std::condition_variable moved;
    int64_t frames = 0;
    bool ended = false;         // the game presents no more frames
    double presentedUntil = 0;  // seconds: every frame due before this is presented
    // Mixer calls of the game's threads, made on the device's thread between two
    // buffers: the device holds the mixer's lock while it waits, and the call then takes
    // effect at a place the device's clock gives.
    std::vector<std::function<void()>> calls;
    uint64_t callsQueued = 0, callsDone = 0;
    bool heldTooLong = false;

    double seconds() {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<double>(frames) / frameRate;
    }
    void reset() {
        std::lock_guard<std::mutex> guard(lock);
        frames = 0;
        ended = false;
        presentedUntil = 0;
        calls.clear();
        callsQueued = callsDone = 0;
        heldTooLong = false;
    }
    void presented(double until) {
        std::lock_guard<std::mutex> guard(lock);
        presentedUntil = until;
        moved.notify_all();
    }
    void presentsNoMore() {
        std::lock_guard<std::mutex> guard(lock);
        ended = true;
        moved.notify_all();
    }
    void onDeviceThread(const std::function<void()>& call) {
        std::unique_lock<std::mutex> guard(lock);
        calls.push_back(call);
        const uint64_t mine = ++callsQueued;
        moved.notify_all();
        if (!moved.wait_for(guard, longestWait, [&] { return callsDone >= mine; })) heldTooLong = true;
    }
    // The mixer's post-mix step, on its thread, after each buffer.
    void bufferMixed(int len) {
        std::unique_lock<std::mutex> guard(lock);
        frames += len / 4;
        const double now = static_cast<double>(frames) / frameRate;
        const auto giveUp = std::chrono::steady_clock::now() + longestWait;
        for (;;) {
            while (!calls.empty()) {
                const std::vector<std::function<void()>> due = std::move(calls);
                calls.clear();
                guard.unlock();
                for (const auto& call : due) call();
                guard.lock();
                callsDone += due.size();
                moved.notify_all();
            }
            if (ended || presentedUntil > now) return;
            if (moved.wait_until(guard, giveUp) == std::cv_status::timeout) {
                heldTooLong = true;
                return;
            }
        }
    }
};
inline gatedDevice device;
inline void tapMixer(void*, Uint8*, int len) { device.bufferMixed(len); }
inline int64_t deviceMicroseconds() { return static_cast<int64_t>(device.seconds() * 1e6); }

// Presents frames at the console's rate by the device's clock.
class pacedVideo : public sessionVideo {
public:
    void beginSession() override { deadline = device.seconds(); }
    void drawFrame() override {
        const double now = device.seconds();
        notDue = now < deadline;
        if (notDue) return;
        deadline += 1 / 60.0988;
        device.presented(deadline);
    }
    bool frameNotDue() const override { return notDue; }
    void prepareFrame() override {}
    void endSession() override { device.presentsNoMore(); }

private:
    double deadline = 0;
    bool notDue = false;
};

class programAudio : public sessionAudio {
public:
    void start() override {
        gAudio->start();
        Mix_SetPostMix(tapMixer, nullptr);
    }
    void stop() override { gAudio->stop(); }
    void setSilenced(bool silenced) override {
        device.onDeviceThread([&] { gAudio->setSilenced(silenced); });
    }
};

enum class userAction { pauseKey, stepKey, silenceOn, silenceOff, playChunk, endByFrameCount, endByStartGame };
struct cue {
    int atMilliseconds;  // of the device's clock
    userAction action;
};

// The user's side, served from the main window's event service in every waiting pass.
struct userScript {
    std::vector<cue> cues;
    size_t next = 0;
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();

    void serve() {
        gameSession& game = *gGameSession;
        // A cue that never comes must fail the test, not hang it.
        if (std::chrono::steady_clock::now() - startedAt > std::chrono::minutes(5)) game.running = false;
        for (; next < cues.size() && device.seconds() * 1000 >= cues[next].atMilliseconds; ++next) {
            switch (cues[next].action) {
            case userAction::pauseKey: pushKey(SDL_SCANCODE_F3); break;
            case userAction::stepKey: pushKey(SDL_SCANCODE_F4); break;
            case userAction::silenceOn: device.onDeviceThread([] { gAudio->setSilenced(true); }); break;
            case userAction::silenceOff: device.onDeviceThread([] { gAudio->setSilenced(false); }); break;
            case userAction::playChunk:
                device.onDeviceThread([] { ASSERT_GE(Mix_PlayChannelTimed(-1, gAudio->chunks.at(0), 0, -1), 0); });
                break;
            case userAction::endByFrameCount: game.frameLimit = game.frameCount + 1; break;
            case userAction::endByStartGame: game.running = false; break;
            }
        }
    }
};
inline userScript* currentScript = nullptr;
inline void serveScript() { currentScript->serve(); }

class sessionStream : public diskStream {
protected:
    void SetUp() override {
        noSleep = std::make_unique<scopedEnvironment>("SDL_DISKAUDIODELAY", "0");
        diskStream::SetUp();
    }
    void TearDown() override {
        gSessionLinks = sessionLinks();
        gInput = nullptr;
        diskStream::TearDown();
        noSleep.reset();
    }

    // Plays the loaded game through the session to its end and returns the stream the
    // device wrote.
    std::vector<uint16_t> playSession(const std::string& name, const std::vector<cue>& cues) {
        recordInto(name);
        device.reset();
        userScript script;
        script.cues = cues;
        currentScript = &script;
        gSessionLinks.video = &video;
        gSessionLinks.audio = &output;
        gSessionLinks.serveWindowEvents = serveScript;
        gSessionLinks.clockMicroseconds = deviceMicroseconds;
        gInput = &pads;
        gGameSession = new gameSession(sessionStart::game);
        gGameSession->run();
        Mix_SetPostMix(nullptr, nullptr);
        EXPECT_EQ(script.next, cues.size()) << "the game ended before its script";
        EXPECT_FALSE(device.heldTooLong) << "the game stopped presenting frames";
        return recordedStream();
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

    std::unique_ptr<scopedEnvironment> noSleep;
    pacedVideo video;
    programAudio output;
    input pads;
};

// The first sample further than near from silence, or the stream's end.
inline size_t soundStart(const std::vector<uint16_t>& s, int near) {
    auto away = [&](uint16_t v) { return std::abs(v - silence) > near; };
    return static_cast<size_t>(std::find_if(s.begin(), s.end(), away) - s.begin());
}
