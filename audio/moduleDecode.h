#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

struct Mix_Chunk;

// Renders a tracker module with the mixer's module library and its settings into a
// chunk of the mixer's format, once through: a song that jumps back to an earlier
// position ends where it would repeat, as the rule's play type does the repeating.
// Null when the library takes no module from the file or its output would pass
// largestBlock bytes (then reached is set). What is cut, at the loop or past
// mostSynthesisedSeconds, is said in note. The file stays
// open; modules render one at a time, as the library mixes in buffers it shares.
Mix_Chunk* decodeModule(std::FILE* file, size_t expectedBytes, size_t largestBlock, bool& reached,
                        std::string& refusal, std::string& note);

// Whether the mixer would take the file of no format it knows for a module: all but
// Ogg streams of codecs it lacks.
bool mayBeModule(std::FILE* file);
