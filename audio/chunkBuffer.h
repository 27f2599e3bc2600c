#pragma once
#include <cstddef>
#include <cstdint>

#include <SDL_audio.h>

struct Mix_Chunk;

// The format the mixer is opened with, which every chunk holds, at outputSampleRate.
constexpr SDL_AudioFormat mixerFormat = AUDIO_U16LSB;
constexpr int mixerChannels = 2;

// A chunk of length bytes of the mixer's format that owns data, a block of SDL's
// allocator, so that Mix_FreeChunk frees both; null, data still the caller's, when
// there is no memory for it.
Mix_Chunk* takeIntoChunk(uint8_t* data, size_t length);

// Decoded bytes gathered from a converter in a buffer of SDL's allocator, which
// Mix_FreeChunk frees: sized for what the headers said, grown only past it.
class chunkBuffer {
public:
    chunkBuffer(size_t expected, size_t most);
    ~chunkBuffer();
    chunkBuffer(const chunkBuffer&) = delete;
    chunkBuffer& operator=(const chunkBuffer&) = delete;
    // Takes what the converter has ready; false when the buffer cannot hold it.
    bool append(SDL_AudioStream* stream);
    // The bytes as a chunk, the buffer then empty; null when there is no memory for one.
    Mix_Chunk* release();
    // The buffer could not take the bytes: past its most, or refused by the allocator.
    bool full = false;

private:
    bool grow(size_t bytes);
    uint8_t* data = nullptr;
    size_t length = 0, capacity = 0, limit;
};
