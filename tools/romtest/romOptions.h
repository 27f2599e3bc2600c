#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Pad-1 buttons held from frame end `frame` until frame end frame + 8; bit i is the
// pad's button i (A, B, Select, Start, Up, Down, Left, Right).
struct buttonPress {
    uint32_t frame = 0;
    uint8_t buttons = 0;
};

struct memoryDump {
    uint16_t address = 0;
    uint32_t length = 0;
};

// mirvo-romtest [--frames N] [--press F:BUTTONS]... [--dump ADDR:LEN]... [--png FILE] [--wav FILE]
//               [--save-at F]... [--load-at F]... [--state FILE] [--video gl [--size WxH]] ROM
struct romOptions {
    uint32_t frames = 3000;
    std::vector<buttonPress> presses;
    std::vector<memoryDump> dumps;
    std::string pngPath;
    std::string wavPath;
    std::vector<uint32_t> saveFrames;  // frame ends that save the state
    std::vector<uint32_t> loadFrames;  // frame ends that load it (before a save of the same one)
    std::string statePath;             // empty: the ROM's own ".sta" beside it
    std::string romPath;
    bool keepPicture = false;  // compose the last frame even without --png
    bool glVideo = false;      // draw through the game window's renderer instead
    int32_t videoWidth = 256;  // its window
    int32_t videoHeight = 240;
};

constexpr int32_t maxVideoSize = 4096;

constexpr uint32_t pressFrames = 8;

// Fills options from the command line; returns an empty string, or the reason it is bad.
std::string parseRomOptions(int argc, const char* const* argv, romOptions& options);
// The buttons held from frame end `frame` on.
uint8_t heldButtons(const romOptions& options, uint32_t frame);
// The largest frame any option names; the run does not stop early before it.
uint32_t lastNamedFrame(const romOptions& options);
