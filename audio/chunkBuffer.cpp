/*
 * Gathers converter output in an SDL block that doubles up to a limit, then hands the block to a
 * chunk that owns it.
 */
#include "audio/chunkBuffer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

Mix_Chunk* takeIntoChunk(uint8_t* data, size_t length) {
    auto* chunk = static_cast<Mix_Chunk*>(SDL_calloc(1, sizeof(Mix_Chunk)));
    if (!chunk) return nullptr;
    chunk->allocated = 1;
    chunk->abuf = data;
    chunk->alen = static_cast<Uint32>(length);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

// For example, expected 1,000,000 with most 2,000,000 starts at 1,065,536 bytes.
chunkBuffer::chunkBuffer(size_t expected, size_t most) : limit(most) { grow(std::min(expected + 65536, most)); }

chunkBuffer::~chunkBuffer() { SDL_free(data); }

bool chunkBuffer::append(SDL_AudioStream* stream) {
    for (int available; (available = SDL_AudioStreamAvailable(stream)) > 0;) {
        if (length + available > capacity && !grow(std::max(length + available, capacity * 2))) return false;
        const int got = SDL_AudioStreamGet(stream, data + length, available);
        if (got < 0) return false;
        length += got;
    }
    return true;
}

Mix_Chunk* chunkBuffer::release() {
    // Given back what the decoder's estimate left over; shrinking keeps the block.
    if (auto* fitted = static_cast<Uint8*>(SDL_realloc(data, std::max<size_t>(length, 1)))) data = fitted;
    Mix_Chunk* chunk = takeIntoChunk(data, length);
    if (chunk) data = nullptr;
    return chunk;
}

bool chunkBuffer::grow(size_t bytes) {
    bytes = std::min(bytes, limit);
    // A size no larger than the capacity, as at the limit, fails like a refused realloc, and data
    // is kept.
    auto* grown = bytes > capacity ? static_cast<Uint8*>(SDL_realloc(data, bytes)) : nullptr;
    if (!grown) {
        full = true;
        return false;
    }
    data = grown;
    capacity = bytes;
    return true;
}
