#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

struct Mix_Chunk;

// Synthesises a MIDI file into a chunk of the mixer's format as the mixer's loader
// does (FluidSynth at the output's rate, the mixer's soundfonts at FluidSynth's own gain, played once),
// but with a synthesiser of its own, so that several files synthesise side by side.
// Past mostSynthesisedSeconds the rest is cut, and note says so. Null when no
// soundfont loads (refusal says so) or the output would pass largestBlock bytes (then
// reached is set). The file stays open.
Mix_Chunk* synthesiseMidi(std::FILE* file, size_t expectedBytes, size_t largestBlock, bool& reached,
                          std::string& refusal, std::string& note);
