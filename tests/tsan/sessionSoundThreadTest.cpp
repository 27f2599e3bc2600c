#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/sessionLinks.h"
#include "core/sessionSound.h"

namespace {

std::atomic<int64_t> clockNow{0};
int64_t testClock() { return clockNow.load(); }

// Plain fields on purpose: the sanitizer fails the run if the watch and the game's
// thread ever call the audio at the same time.
class countingAudio : public sessionAudio {
public:
    bool silenced = false;
    int changes = 0;
    int repeats = 0;  // a call that changes nothing
    void start() override {}
    void stop() override {}
    void setSilenced(bool silence) override {
        if (silence == silenced) ++repeats;
        silenced = silence;
        ++changes;
    }
};

// The game's thread pauses, resumes and stalls while the watch looks on its own thread.
TEST(sessionSoundThreads, theWatchAndTheGameSilenceTheAudioOneAtATime) {
    countingAudio audio;
    {
        sessionSound sound(audio, testClock);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
            clockNow += 16000;
            if (round % 40 < 20) sound.framePassed(clockNow);  // then a stall of 20 frames
            sound.setPaused(round % 97 < 10);
            sound.update(clockNow);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        sound.setPaused(false);
        sound.framePassed(clockNow);
        sound.update(clockNow);
        EXPECT_FALSE(sound.silenced());
    }
    EXPECT_FALSE(audio.silenced);
    EXPECT_GT(audio.changes, 4);
    EXPECT_EQ(audio.repeats, 0);
}

}  // namespace
