#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct Mix_Chunk;

// A RIFF WAVE file's format and where its sound lies, from its chunks.
struct waveLayout {
    bool found = false;  // a format chunk, then a data chunk
    uint32_t tag = 0;    // the format, the extensible one's sub-format
    uint32_t channels = 0, rate = 0, bits = 0, blockAlign = 0;
    uint64_t dataStart = 0;
    uint64_t dataBytes = 0;     // what the file holds of the data chunk
    uint64_t claimedBytes = 0;  // what the chunk's header says
    // Plain samples of a size SDL's stream converts (8, 16, 24 or 32-bit integers, 32
    // or 64-bit floats), which are read here in pieces; the rest goes to the mixer.
    bool streamable() const;
};

waveLayout readWaveLayout(std::FILE* file);

// Reads a streamable file's sound in pieces through SDL's converter into a chunk of the
// mixer's format, so that nothing but the chunk is held whole. Null when it cannot be
// read or converted, or when its output would pass largestBlock bytes (reached set).
Mix_Chunk* decodeWave(std::FILE* file, const waveLayout& layout, size_t expectedBytes, size_t largestBlock,
                      bool& reached);
