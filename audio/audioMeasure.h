#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// What a pack audio file will take once decoded, told from its headers (and for Ogg its
// last page) before any of its sound is decoded, so that no file can stall or exhaust
// the game's start.

// How the mixer decodes a file, by its first bytes: straight to samples (wave, aiff,
// voc) or through one of its music decoders.
enum class audioKind : uint8_t { wave, aiff, voc, vorbis, opus, flac, mp3, midi, other };
constexpr int audioKindCount = 9;

// Rates outside these are no sound anyone recorded; at 1 Hz a few bytes resample to
// hours of output.
constexpr uint32_t leastAudioRate = 1000;
constexpr uint32_t mostAudioRate = 384000;
// The output's bytes per frame: two channels of 16 bits.
constexpr uint32_t outputFrameBytes = 4;

struct audioMeasure {
    audioKind kind = audioKind::other;
    // False where the headers do not tell (tracker modules, an Ogg without a last page
    // of its stream, a FLAC whose header leaves the count out).
    bool lengthKnown = false;
    uint64_t decodedBytes = 0;  // at the output rate and format, when lengthKnown
    std::string refusal;        // why the file is not decoded at all; empty when it may be
    // What the mixer's own loader converts it with may hold besides (wave, aiff).
    uint64_t converterBytes = 0;
    std::string note;  // what was found that the log tells when the file loads
};

// Reads the file's headers, never all of its sound; the file's position is left anywhere.
audioMeasure measureAudioFile(std::FILE* file, uint32_t outputRate);
