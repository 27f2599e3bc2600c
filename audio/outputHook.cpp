#include "audio/outputHook.h"

#include <atomic>

#include "core/apu.h"
#include "core/globals.h"

namespace {
// One mixer per process, so one hook: written on its thread, read on the game's.
std::atomic<bool> lastBufferQuiet{false};
}  // namespace

void audioOutputHook(void* silencedFlag, uint8_t* stream, int len) {
    const auto* flag = static_cast<const std::atomic<bool>*>(silencedFlag);
    const bool silenced = flag && flag->load(std::memory_order_acquire);
    bool quiet = true;
    if (gApu) {
        quiet = synthesiseForDevice(*gApu, stream, len, silenced);
    } else {
        // 32768 little-endian in every 16-bit value.
        for (int i = 0; i < len; ++i) stream[i] = (i & 1) ? 0x80 : 0x00;
    }
    lastBufferQuiet.store(quiet, std::memory_order_release);
}

bool outputQuiet() { return lastBufferQuiet.load(std::memory_order_acquire); }

void forgetOutputQuiet() { lastBufferQuiet.store(false, std::memory_order_release); }
