#include "audio/outputHook.h"

#include <atomic>

#include "core/apu.h"

void audioOutputHook(void* silencedFlag, uint8_t* stream, int len) {
    const auto* silenced = static_cast<const std::atomic<bool>*>(silencedFlag);
    if (!silenced || !silenced->load(std::memory_order_acquire)) {
        apuAudioHook(nullptr, stream, len);
        return;
    }
    // 32768 little-endian in every 16-bit value.
    for (int i = 0; i < len; ++i) stream[i] = (i & 1) ? 0x80 : 0x00;
}
