#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One running game.
class gameSession {
public:
    float dotsPerCpuCycle = 3.0f;
    bool running = false;
    bool saveRequest = false;
    bool loadRequest = false;
    int8_t pauseMode = 0;     // 0 running, 1 paused, 2 one more frame, then paused
    int8_t pendingMode = -1;  // taken up at the next completed frame; -1 none
    // Where the state file lives; empty means the ROM's own ".sta" beside it.
    std::string stateFile;

    // Writes the state file (through a temporary file renamed over the old one) and
    // clears saveRequest; true when the file was written.
    bool saveState();
    // Reads the state file and clears loadRequest; true when the game took it. A file
    // that is not a valid state of this game leaves the game exactly as it was.
    bool loadState();

    std::string statePath() const;
};

// The game's state as the state file holds it: CHR RAM (only with CHR RAM), PRG RAM,
// spare RAM, console memory, mapper, CPU, PPU, APU.
std::vector<uint8_t> captureGameState();
// Replaces the game's state by a captured one. Data of another size, or with any part
// out of range, is refused, and the game is left unchanged.
bool restoreGameState(const uint8_t* data, size_t size);

// The state step of a frame end: a pending load, then a pending save. Nothing
// happens while no session exists.
void serveStateRequests();
