#pragma once
#include <SDL.h>

#include <cstdint>

class stateReader;
class stateWriter;

// One key binding: a pad button (with its live and latched state) or a hot key.
struct keyBinding {
    uint8_t latched = 0;  // held at the last strobe; what the game reads
    uint8_t pressed = 0;  // held now
    int32_t scancode = 0; // 0: unbound
};

// The two game pads and the emulator's hot keys.
class input {
public:
    // Bindings 0-7 pad 1 and 8-15 pad 2 (A, B, Select, Start, Up, Down, Left,
    // Right), 16-23 the hot keys in the order of hotKey.
    static constexpr int bindingCount = 24;
    static constexpr int padButtons = 8;
    static constexpr int firstHotKey = 16;
    static constexpr int hotKeyCount = 8;
    enum hotKey {
        screenCapture, endGame, saveState, loadState, pause, runOneFrame, generateData, continuousCapture
    };

    keyBinding bindings[bindingCount];
    uint8_t readIndex1 = 0;  // 8 once all buttons of the pad were read
    uint8_t readIndex2 = 0;
    bool shifting = false;
    // The state part: the read positions, the strobe and the buttons latched.
    static constexpr int stateSize = 3 + 2 * padButtons;

    input();
    void resetPads();
    // Index of the first pad binding for the scancode in button-major order, or -1.
    int findButton(int32_t scancode) const;
    uint8_t readPort(uint8_t port);
    void writeStrobe(uint8_t value);
    void savePads(stateWriter& out);
    // Commits only a valid part.
    bool loadPads(stateReader& in);

private:
    template <class Io> void stateFields(Io& io);
};

void handleSdlEvent(const SDL_Event& event);
