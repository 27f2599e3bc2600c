#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class sessionAudio;

// Keeps a game's sound silent while the game is paused or has moved on from no frame
// for stallMicroseconds, so no note drones on; both resume with the game. A modal
// dialog or a stall stops the loop itself, so a thread of its own watches too.
class sessionSound {
public:
    static constexpr int64_t stallMicroseconds = 100000;
    static constexpr int watchMilliseconds = 20;

    // Starts the watch; the game counts as having just moved on.
    sessionSound(sessionAudio& output, int64_t (*clock)());
    // Stops the watch: once gone, nothing calls the audio any more.
    ~sessionSound();
    sessionSound(const sessionSound&) = delete;
    sessionSound& operator=(const sessionSound&) = delete;

    void framePassed(int64_t now) { lastFrame.store(now, std::memory_order_relaxed); }
    void setPaused(bool isPaused) { paused.store(isPaused, std::memory_order_relaxed); }
    // Silences or resumes the audio when the game's state calls for a change.
    void update(int64_t now);
    bool silenced() const;

private:
    void watch();

    sessionAudio& audio;
    int64_t (*clock)();
    std::atomic<int64_t> lastFrame;
    std::atomic<bool> paused{false};
    mutable std::mutex updateMutex;
    bool isSilenced = false;  // guarded by updateMutex
    std::mutex watchMutex;
    std::condition_variable wake;
    bool stopping = false;  // guarded by watchMutex
    std::thread watcher;
};
