#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

// mirvo-play [--frames N] ROM
struct playOptions {
    uint32_t frames = 0;  // 0: until the game ends
    std::string romPath;
};

// Fills options from the command line; returns an empty string, or the reason it is bad.
std::string parsePlayOptions(int argc, const char* const* argv, playOptions& options);

// The whole launcher: starts the program's objects from the program folder (its
// settings and shaders), loads the ROM and plays it as "Start game" does, ends after
// the frames asked for or when the game ends, then ends the objects (which writes the
// settings file). Returns 0, or 3 with one line on err for bad arguments, SDL that does
// not start or a ROM that does not load.
int playMain(int argc, const char* const* argv, const std::string& programFolder, std::ostream& err);
