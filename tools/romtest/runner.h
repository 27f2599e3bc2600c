#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "tools/romtest/romOptions.h"

// The game window's renderer as the run's picture: it sees the frames the run
// completes and reads the last one back. The GUI build provides it (glPicture.h); the
// runner itself links neither OpenGL nor the toolkit.
class framePicture {
public:
    virtual ~framePicture() = default;
    // After the ROM has loaded: empty when the picture is ready, else why it is not.
    virtual std::string begin() = 0;
    // At every completed frame, before the frame end.
    virtual void frameDone() = 0;
    // The last frame, R<<24 | G<<16 | B<<8 | A, row-major.
    virtual void read(std::vector<uint32_t>& pixels, int& width, int& height) = 0;
};
using framePictureMaker = std::unique_ptr<framePicture> (*)(int width, int height);

// One run of a ROM: no sound device, no battery file, and no window unless --video gl.
struct romRun {
    int exitCode = 3;   // 0 status $00, 1 another final status, 2 no final status, 3 not run
    std::string error;  // why the ROM did not run (exit code 3), or why the run stopped short
    uint32_t frames = 0;
    bool signature = false;  // the status protocol's signature is in PRG RAM
    uint8_t status = 0;
    std::string text;
    std::vector<std::vector<uint8_t>> dumps;  // one per requested dump, in order
    std::vector<uint32_t> picture;            // the last frame (with --png or keepPicture)
    int pictureWidth = 256;
    int pictureHeight = 240;
    std::vector<int16_t> sound;               // interleaved stereo (with --wav)
    std::vector<std::string> stateProblems;   // state files that could not be loaded or written
};

constexpr uint32_t soundRate = 44100;

// makeWindow draws --video gl; without it such a run does not start (exit code 3).
romRun runRom(const romOptions& options, framePictureMaker makeWindow = nullptr);

// The report on stdout: frames=, then status= and text= with the signature, then the dumps.
std::string formatReport(const romOptions& options, const romRun& run);

// The whole tool: parses, runs, prints, writes the requested files; returns the exit code.
int romTestMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                framePictureMaker makeWindow = nullptr);
