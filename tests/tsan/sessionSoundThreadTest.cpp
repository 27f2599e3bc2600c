#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/sessionLinks.h"
#include "core/sessionSound.h"

namespace {

std::atomic<int64_t> clockNow{0};
int64_t testClock() { return clockNow.load(); }

// Plain fields on purpose: the sanitizer fails the run if the watch calls the audio
// while the game's thread uses it too.
class countingAudio : public sessionAudio {
public:
    bool silenced = false;
    int changes = 0;
    int repeats = 0;  // a call that changes nothing
    int emulatedWhileSilent = 0;
    void start() override {}
    void stop() override {}
    void setSilenced(bool silence) override {
        if (silence == silenced) ++repeats;
        silenced = silence;
        ++changes;
    }
    // What the rule engine does while the game emulates: uses the audio's own state.
    void emulate() { emulatedWhileSilent += silenced ? 1 : 0; }
};

bool waitUntil(const sessionSound& sound, bool silenced) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sound.silenced() != silenced && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return sound.silenced() == silenced;
}

// A modal dialog holds the game's thread outside emulation: only the watch can silence
// the sound. A slow frame holds it inside: the watch keeps off the audio, and the game's
// thread silences it itself once it looks. Pauses come in between.
TEST(sessionSoundThreads, theWatchCallsTheAudioOnlyWhileTheGameWaits) {
    countingAudio audio;
    {
        sessionSound sound(audio, testClock);
        for (int round = 0; round < 3; ++round) {
            sound.allowWatch();
            clockNow += 150000;
            EXPECT_TRUE(waitUntil(sound, true));
            sound.holdOffWatch();
            sound.framePassed(clockNow);
            sound.update(clockNow);
            EXPECT_FALSE(audio.silenced);

            clockNow += 150000;
            const auto slowFrameEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(80);
            while (std::chrono::steady_clock::now() < slowFrameEnd) audio.emulate();
            EXPECT_FALSE(audio.silenced);
            sound.update(clockNow);
            EXPECT_TRUE(audio.silenced);
            sound.framePassed(clockNow);
            sound.setPaused(true);
            sound.update(clockNow);
            sound.allowWatch();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            sound.holdOffWatch();
            EXPECT_TRUE(audio.silenced);
            sound.setPaused(false);
            sound.update(clockNow);
            EXPECT_FALSE(audio.silenced);
        }
    }
    EXPECT_EQ(audio.emulatedWhileSilent, 0);
    EXPECT_EQ(audio.changes, 3 * 4);
    EXPECT_EQ(audio.repeats, 0);
}

}  // namespace
