#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

struct Mix_Chunk;

// Decodes a FLAC file whole with libFLAC into a chunk of the mixer's format, to the
// bytes the mixer's loader makes of the files it takes (samples cut to 16 bits, then
// converted to 44,100 Hz stereo), but without its lock and without reading the
// metadata blocks past the stream info, which damaged files crash the mixer's reader
// with. Null when libFLAC refuses the file (refusal says why) or its output would pass
// largestBlock bytes (then reached is set). Frames libFLAC skips as damaged are left
// out and named in damage. The file stays open.
Mix_Chunk* decodeFlac(std::FILE* file, size_t expectedBytes, size_t largestBlock, bool& reached,
                      std::string& refusal, std::string& damage);
