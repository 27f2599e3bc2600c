#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/romtest/romOptions.h"

// One headless run of a ROM: no window, no sound device, no battery file.
struct romRun {
    int exitCode = 3;   // 0 status $00, 1 another final status, 2 no final status, 3 not run
    std::string error;  // why the ROM did not run (exit code 3), or why the run stopped short
    uint32_t frames = 0;
    bool signature = false;  // the status protocol's signature is in PRG RAM
    uint8_t status = 0;
    std::string text;
    std::vector<std::vector<uint8_t>> dumps;  // one per requested dump, in order
    std::vector<uint32_t> picture;            // the last frame (with --png or keepPicture)
    std::vector<int16_t> sound;               // interleaved stereo (with --wav)
    std::vector<std::string> stateProblems;   // state files that could not be loaded or written
};

constexpr uint32_t soundRate = 44100;

romRun runRom(const romOptions& options);

// The report on stdout: frames=, then status= and text= with the signature, then the dumps.
std::string formatReport(const romOptions& options, const romRun& run);

// The whole tool: parses, runs, prints, writes the requested files; returns the exit code.
int romTestMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
