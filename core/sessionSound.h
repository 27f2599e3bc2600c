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
//
// The audio is called by one thread at a time: the game's thread holds the game lock
// while it emulates (its rule engine plays and pauses channels then) and lets go only
// while it waits or serves the main window; the watch acts only while it can take it.
class sessionSound {
public:
    static constexpr int64_t stallMicroseconds = 100000;
    static constexpr int watchMilliseconds = 20;

    // Starts the watch; the calling thread is the game's and holds the game lock. The
    // game counts as having just moved on.
    sessionSound(sessionAudio& output, int64_t (*clock)());
    // Stops the watch: once gone, nothing calls the audio any more.
    ~sessionSound();
    sessionSound(const sessionSound&) = delete;
    sessionSound& operator=(const sessionSound&) = delete;

    // The game's thread around its waits and the main window's events.
    void allowWatch() { gameHeld.unlock(); }
    void holdOffWatch() { gameHeld.lock(); }

    void framePassed(int64_t now) { lastFrame.store(now, std::memory_order_relaxed); }
    void setPaused(bool isPaused) { paused.store(isPaused, std::memory_order_relaxed); }
    // On the game's thread, holding the lock: silences or resumes the audio when the
    // game's state calls for a change.
    void update(int64_t now);
    bool silenced() const { return isSilenced.load(std::memory_order_relaxed); }

private:
    void watch();

    sessionAudio& audio;
    int64_t (*clock)();
    std::atomic<int64_t> lastFrame;
    std::atomic<bool> paused{false};
    std::atomic<bool> isSilenced{false};  // changed only under the game lock
    std::mutex gameMutex;
    std::unique_lock<std::mutex> gameHeld{gameMutex};
    std::mutex watchMutex;
    std::condition_variable wake;
    bool stopping = false;  // guarded by watchMutex
    std::thread watcher;
};
