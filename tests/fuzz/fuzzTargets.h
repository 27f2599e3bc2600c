#pragma once
// The fuzz harnesses' targets. Each runs one input against the core (or the settings
// reader) and returns what went wrong, or an empty string; the libFuzzer entry aborts
// on a problem, and the normal test build replays the inputs that once failed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bytes as a ROM file: loaded, a few frames through the pass, a state round trip.
std::string fuzzRomLoader(const uint8_t* data, size_t size);
// Byte 0 picks one of stateGameCount running games; byte 1 bit 0 clear: the rest is a
// whole state file; set: records (offset, 2 bytes; length, 1 byte; the bytes) laid over
// the game's own state.
std::string fuzzStateLoader(const uint8_t* data, size_t size);
// Bytes as the settings file: read, write, read again.
std::string fuzzSettings(const uint8_t* data, size_t size);
// Byte 0 bit 0: CHR RAM; the rest "hires.txt" with palette.dat and images as further
// files (fuzzFiles.h): loaded, saved, loaded and saved again.
std::string fuzzGraphicsPack(const uint8_t* data, size_t size);
// Byte 0 bits 0-1 the scale, bit 2 whether the image's chunks get their right CRCs;
// bytes 1-4 where the mapping's square goes; the rest one pack image: each row of its
// tile through the tile cache's lookup, then a save and a load, then the editor's copy
// of the image through its PNG writer, read by libpng's own simplified reader.
std::string fuzzPackImage(const uint8_t* data, size_t size);
// Bytes as "audio.txt": loaded, saved, loaded and saved again, then each rule's writes
// through the rule engine with a mixer of its own.
std::string fuzzAudioPack(const uint8_t* data, size_t size);
// Bytes as an audio pack's one file, through a game start's loading of the pack with
// the real mixer on SDL's dummy driver and a budget of a few megabytes.
std::string fuzzAudioFile(const uint8_t* data, size_t size);
// Byte 0 bit 0: CHR RAM, bit 1: Optimize; the rest "screen.dat" with the screens' files
// (fuzzFiles.h): loaded and compared with what the files hold, optimized or not, then
// rewritten and loaded twice over.
std::string fuzzEditorData(const uint8_t* data, size_t size);

constexpr int stateGameCount = 22;

// Seed inputs made from code.
std::vector<std::vector<uint8_t>> romSeeds();
std::vector<std::vector<uint8_t>> stateSeeds();
std::vector<std::vector<uint8_t>> settingsSeeds();
std::vector<std::vector<uint8_t>> graphicsPackSeeds();
std::vector<std::vector<uint8_t>> packImageSeeds();
std::vector<std::vector<uint8_t>> audioPackSeeds();
std::vector<std::vector<uint8_t>> audioFileSeeds();
std::vector<std::vector<uint8_t>> editorDataSeeds();

// A folder of this process's own for the files the targets write, removed at exit.
std::string fuzzScratchFile(const std::string& name);
