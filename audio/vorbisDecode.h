#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "audio/chunkBuffer.h"

struct Mix_Chunk;

// Decodes an Ogg Vorbis file whole into a chunk of the mixer's format (44,100 Hz, two
// channels, unsigned 16 bits), as the mixer's loader does, but without its lock, so
// that several files decode at once. Null when the file is no Vorbis stream or its
// output would pass largestBlock bytes (then reached is set). The file stays open.
Mix_Chunk* decodeVorbis(std::FILE* file, size_t expectedBytes, size_t largestBlock, bool& reached);

// The frames of a file that can be decoded in parts straight into the mixer's format:
// one seekable stream at the output rate with two channels. 0 for any other file.
uint64_t vorbisPartFrames(std::FILE* file);
// Decodes frames [from, to) of such a file to out + from * 4 bytes. False on any fault
// (a hole, a short read, a failed seek), the part then being of no use.
bool decodeVorbisPart(std::FILE* file, uint64_t from, uint64_t to, uint8_t* out);
