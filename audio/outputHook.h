#pragma once
#include <cstdint>

// The mixer's music hook: while the std::atomic<bool> that silencedFlag points at is
// set, silence (the midpoint of the unsigned range); otherwise the sound unit's output.
// Needs no mixer, so the threaded tests run it as the mixer would.
void audioOutputHook(void* silencedFlag, uint8_t* stream, int len);
