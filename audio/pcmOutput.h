#pragma once
#include <SDL_audio.h>

#include <cstddef>

#include "audio/chunkBuffer.h"

// Samples of a decoder, in whatever format, rate and channels it gives them, converted
// to the mixer's format by SDL's converter, as the mixer's own music decoders do, and
// gathered into a chunk; a change of format flushes the converter and starts another.
class pcmOutput {
public:
    pcmOutput(size_t expectedBytes, size_t largestBlock) : out(expectedBytes, largestBlock) {}
    ~pcmOutput();
    pcmOutput(const pcmOutput&) = delete;
    pcmOutput& operator=(const pcmOutput&) = delete;
    // False when SDL cannot convert the format or the buffer cannot take the output.
    bool put(SDL_AudioFormat format, int channels, int rate, const void* samples, size_t bytes);
    // Flushes the converter; null when nothing was put, or on any fault.
    Mix_Chunk* finish();
    bool full() const { return out.full; }

private:
    bool flush();
    chunkBuffer out;
    SDL_AudioStream* stream = nullptr;
    SDL_AudioFormat format = 0;
    int channels = 0, rate = 0;
    bool failed = false;
};
