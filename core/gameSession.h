#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class sessionAudio;
class sessionSound;

enum class sessionStart {
    stateRequestsOnly,  // the fields and the state file only: starts and owns nothing
    game,               // starts SDL, then creates the cpu, ppu and apu
};

// One running game.
class gameSession {
public:
    explicit gameSession(sessionStart start = sessionStart::stateRequestsOnly);
    // Stops the sound, shuts SDL down, then deletes the apu, ppu and cpu: the sound hook
    // must not outlive the apu, nor SDL close the device under an open mixer.
    ~gameSession();
    gameSession(const gameSession&) = delete;
    gameSession& operator=(const gameSession&) = delete;

    float dotsPerCpuCycle = 3.0f;
    bool running = false;
    bool saveRequest = false;
    bool loadRequest = false;
    int8_t pauseMode = 0;     // 0 running, 1 paused, 2 one more frame, then paused
    int8_t pendingMode = -1;  // taken up at the next completed frame; -1 none
    // Where the state file lives; empty means the ROM's own ".sta" beside it.
    std::string stateFile;
    uint32_t frameCount = 0;  // frames the game has moved on from
    uint32_t frameLimit = 0;  // the game ends after this many frames; 0 never

    // The main loop of a session made with new and stored in gGameSession: starts the
    // game (unless no game is loaded or SDL did not start), runs passes while running
    // is set, ends it, then deletes the session and clears gGameSession.
    void run();

    // Writes the state file (through a temporary file renamed over the old one) and
    // clears saveRequest; true when the file was written. A file that cannot be
    // written is logged and kept for the main window to tell.
    bool saveState();
    // Reads the state file and clears loadRequest; true when the game took it. A file
    // that is not a valid state of this game leaves the game exactly as it was.
    bool loadState();

    std::string statePath() const;

private:
    void begin();
    void pass();
    void frameStep();
    void advancePauseMode();
    void serveEvents(bool waiting);

    bool sdlStarted = false;
    bool ownsGameObjects = false;
    bool frameNotDue = false;  // video's flag as its last drawFrame left it
    uint32_t passesUntilEvents = 1;
    sessionAudio* startedAudio = nullptr;  // stopped by the destructor
    std::unique_ptr<sessionSound> sound;
};

// What "Start game" does once the ROM load was tried: one game from start to end.
void playGame();

// The game's state as the state file holds it: CHR RAM (only with CHR RAM), PRG RAM,
// spare RAM, console memory, mapper, CPU, PPU, APU, and the pads (when they exist).
std::vector<uint8_t> captureGameState();
// Replaces the game's state by a captured one, or by one captured before the pads were
// carried, which leaves the pads as they are. Data of another size, or with any part
// out of range, is refused, and the game is left unchanged.
bool restoreGameState(const uint8_t* data, size_t size);
// Whether state data of this size fits the running game (either of the two above).
bool stateSizeFits(size_t size);

// The state step of a frame end: a pending load, then a pending save. Nothing
// happens while no session exists.
void serveStateRequests();
