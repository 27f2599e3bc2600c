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
    const bool silence = paused.load(std::memory_order_relaxed) ||
                         now - lastFrame.load(std::memory_order_relaxed) >= stallMicroseconds;
    std::lock_guard<std::mutex> guard(updateMutex);
    if (silence == isSilenced) return;
    isSilenced = silence;
    audio.setSilenced(silence);
}

bool sessionSound::silenced() const {
    std::lock_guard<std::mutex> guard(updateMutex);
    return isSilenced;
}

void sessionSound::watch() {
    std::unique_lock<std::mutex> lock(watchMutex);
    while (!wake.wait_for(lock, std::chrono::milliseconds(watchMilliseconds), [this] { return stopping; })) {
        lock.unlock();
        update(clock());
        lock.lock();
    }
}
