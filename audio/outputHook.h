#pragma once
#include <cstdint>

// The mixer's music hook: the sound unit's output for a sound device, which fades out
// and holds still while the std::atomic<bool> that silencedFlag points at is set, and
// fades in again when it clears. Needs no mixer, so the threaded tests run it as the
// mixer would.
void audioOutputHook(void* silencedFlag, uint8_t* stream, int len);

// Whether the hook's last buffer since forgetOutputQuiet ended in silence, so the
// game's end can wait for its fade before it removes the hook.
bool outputQuiet();
void forgetOutputQuiet();
