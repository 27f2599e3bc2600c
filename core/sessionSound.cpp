/*
 * Runs sessionSound's watch thread: every watchMilliseconds it tries the game lock without waiting
 * and, if it gets it, makes the same silence check as the game's update. The destructor sets
 * stopping under the watch lock and notifies, so the thread leaves at once, not after an interval.
 */
#include "core/sessionSound.h"

#include <chrono>

#include "core/sessionLinks.h"

sessionSound::sessionSound(sessionAudio& output, int64_t (*clockFunction)())
    : audio(output), clock(clockFunction), lastFrame(clockFunction()) {
    watcher = std::thread([this] { watch(); });
}

sessionSound::~sessionSound() {
    {
        std::lock_guard<std::mutex> guard(watchMutex);
        stopping = true;
    }
    wake.notify_all();
    watcher.join();
}

void sessionSound::update(int64_t now) {
    // Silent when paused or when no frame passed for stallMicroseconds, e.g. last frame at 2000000
    // and now at 2100000.
    const bool silence = paused.load(std::memory_order_relaxed) ||
                         now - lastFrame.load(std::memory_order_relaxed) >= stallMicroseconds;
    if (silence == isSilenced.load(std::memory_order_relaxed)) return;
    isSilenced.store(silence, std::memory_order_relaxed);
    audio.setSilenced(silence);
}

void sessionSound::watch() {
    std::unique_lock<std::mutex> lock(watchMutex);
    while (!wake.wait_for(lock, std::chrono::milliseconds(watchMilliseconds), [this] { return stopping; })) {
        lock.unlock();
        {
            // Not waiting: the game's thread sees a stall itself while it runs, and it holds
            // the lock while it stops the watch.
            std::unique_lock<std::mutex> game(gameMutex, std::try_to_lock);
            if (game) update(clock());
        }
        lock.lock();
    }
}
