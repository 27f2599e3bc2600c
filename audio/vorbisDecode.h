#pragma once
#include <cstddef>
#include <cstdio>

struct Mix_Chunk;

// Decodes an Ogg Vorbis file whole into a chunk of the mixer's format (44,100 Hz, two
// channels, unsigned 16 bits), as the mixer's loader does, but without its lock, so
// that several files decode at once. Null when the file is no Vorbis stream or its
// output would pass largestBlock bytes (then reached is set). The file stays open.
Mix_Chunk* decodeVorbis(std::FILE* file, size_t expectedBytes, size_t largestBlock, bool& reached);
