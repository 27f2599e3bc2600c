/*
 * Emulates the two pads' serial reads and turns SDL key events into button states and hot-key
 * requests. Key events set a binding's pressed bit; a strobe write with bit 0 set copies pressed
 * into latched and rewinds both read positions, and once the strobe is cleared each port read
 * returns the next latched button. Hot keys act on key down only, setting flags in the game
 * session or the video links.
 */
#include "core/input.h"

#include "core/coreLinks.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "core/stateIo.h"

// Pad 1 and the hot keys get default keys; pad 2 stays unbound (scancode 0), so findButton never
// matches it until it is bound.
input::input() {
    static const int32_t pad1Defaults[padButtons] = {
        SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_A, SDL_SCANCODE_S,
        SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT};
    static const int32_t hotKeyDefaults[hotKeyCount] = {
        SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_F1, SDL_SCANCODE_F2,
        SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5, SDL_SCANCODE_F6};
    for (int i = 0; i < padButtons; ++i) bindings[i].scancode = pad1Defaults[i];
    for (int i = 0; i < hotKeyCount; ++i) bindings[firstHotKey + i].scancode = hotKeyDefaults[i];
}

void input::resetPads() {
    // SDL drops these event kinds from its queue from now on; handleSdlEvent acts only on key and
    // quit events anyway.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_EventState(SDL_MOUSEBUTTONDOWN, SDL_IGNORE);
    SDL_EventState(SDL_MOUSEBUTTONUP, SDL_IGNORE);
    SDL_EventState(SDL_WINDOWEVENT, SDL_IGNORE);
    for (int i = 0; i < 2 * padButtons; ++i) bindings[i].latched = bindings[i].pressed = 0;
    readIndex1 = readIndex2 = 0;
    shifting = false;
}

int input::findButton(int32_t scancode) const {
    // Scancode 0 is how an unbound entry is stored, never a key that was pressed.
    if (scancode == SDL_SCANCODE_UNKNOWN) return -1;
    // Button-major: a key bound to pad 1's B and pad 2's A returns index 8, as button 0 is checked
    // on both pads first.
    for (int button = 0; button < padButtons; ++button)
        for (int pad = 0; pad < 2; ++pad)
            if (bindings[pad * padButtons + button].scancode == scancode) return pad * padButtons + button;
    return -1;
}

uint8_t input::readPort(uint8_t port) {
    uint8_t& index = port == 1 ? readIndex1 : readIndex2;
    // Past the eighth button the console's pads answer 1.
    if (index >= padButtons) return 1;
    uint8_t bit = bindings[(port == 1 ? 0 : padButtons) + index].latched;
    // While the strobe is high the position does not move, so every read returns button A.
    if (shifting) ++index;
    return bit;
}

void input::writeStrobe(uint8_t value) {
    if (value & 1) {
        for (int i = 0; i < 2 * padButtons; ++i) bindings[i].latched = bindings[i].pressed;
        readIndex1 = readIndex2 = 0;
        shifting = false;
    } else {
        shifting = true;
    }
}

// What the pads hold between a strobe and the reads: a state taken in the middle of a
// game's reading goes on with the buttons latched then, from the button it had reached.
template <class Io> void input::stateFields(Io& io) {
    // Fixed order, shared by save and load: the two positions, the strobe flag, then the 16
    // latched flags, the 19 of stateSize.
    io.u8(readIndex1);
    io.u8(readIndex2);
    io.flag(shifting);
    for (int i = 0; i < 2 * padButtons; ++i) io.flag(bindings[i].latched);
}

void input::savePads(stateWriter& out) { stateFields(out); }

bool input::loadPads(stateReader& in) {
    // The copy keeps the live pressed bits and scancodes, which the part lacks; a position of 8
    // means all eight buttons were read.
    input staging = *this;
    staging.stateFields(in);
    in.check(staging.readIndex1 <= padButtons && staging.readIndex2 <= padButtons);
    if (!in.valid()) return false;
    *this = staging;
    return true;
}

namespace {

void runHotKey(int key) {
    videoRequests* video = gLinks.video;
    gameSession* session = gGameSession;
    switch (key) {
    case input::screenCapture:
        if (video) video->singleCaptureRequest = true;
        break;
    case input::endGame:
        if (session) session->running = false;
        break;
    case input::saveState:
        if (session) session->saveRequest = true;
        break;
    case input::loadState:
        if (session) session->loadRequest = true;
        break;
    case input::pause:
        // Requests mode 0 when pauseMode is 1, else mode 1; runOneFrame below requests mode 2.
        if (session) session->pendingMode = session->pauseMode == 1 ? 0 : 1;
        break;
    case input::runOneFrame:
        if (session) session->pendingMode = 2;
        break;
    case input::generateData:
        if (video) video->generateDataRequest = true;
        break;
    case input::continuousCapture:
        if (video) {
            video->continuousCapture = !video->continuousCapture;
            video->continuousFrameCount = 0;
        }
        break;
    default:
        break;
    }
}

}  // namespace

void handleSdlEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        if (gGameSession) gGameSession->running = false;
        return;
    }
    if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || !gInput) return;
    int32_t scancode = event.key.keysym.scancode;
    if (scancode == SDL_SCANCODE_UNKNOWN) return;
    bool down = event.type == SDL_KEYDOWN;
    int button = gInput->findButton(scancode);
    // A key bound both to a button and to a hot key does both on key down; a key up only releases
    // the button.
    if (button >= 0) gInput->bindings[button].pressed = down ? 1 : 0;
    if (!down) return;
    for (int key = 0; key < input::hotKeyCount; ++key) {
        if (gInput->bindings[input::firstHotKey + key].scancode == scancode) {
            runHotKey(key);
            return;
        }
    }
}
