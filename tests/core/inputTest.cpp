/*
 * Checks pad and hot-key handling by sending synthetic SDL events through the same handleSdlEvent
 * entry the program uses, with fresh global links, input and session for each test. Writing the
 * strobe high and then low freezes the held buttons. Each later port read shifts out one of them:
 * pad 1 on port 1, pad 2 on port 2. Bindings 0 to 15 are the two pads' eight buttons each, and hot
 * keys sit at 16 plus their index. A hot-key press sets a request flag on the session or on the
 * video requests.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "core/coreLinks.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "core/input.h"

namespace {

// Builds a zeroed event that carries only a type and a scancode.
SDL_Event keyEvent(uint32_t type, int32_t scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    return e;
}
void press(int32_t scancode) { handleSdlEvent(keyEvent(SDL_KEYDOWN, scancode)); }
void release(int32_t scancode) { handleSdlEvent(keyEvent(SDL_KEYUP, scancode)); }

class inputTest : public ::testing::Test {
protected:
    // Each test gets a new input and a running session. Hot keys that raise video requests write
    // into the fixture's own video member through gLinks.
    void SetUp() override {
        gLinks = coreLinks();
        gInput = new input();
        gGameSession = new gameSession();
        gGameSession->running = true;
        gLinks.video = &video;
    }
    // Deleting and nulling the globals keeps a later test from reaching objects freed here. gLinks
    // is reset so its video pointer does not outlive the fixture.
    void TearDown() override {
        delete gInput;
        gInput = nullptr;
        delete gGameSession;
        gGameSession = nullptr;
        gLinks = coreLinks();
    }

    // Writing 1 then 0 latches the buttons held at that moment and restarts both ports' reads at
    // button 0.
    void strobe() {
        gInput->writeStrobe(1);
        gInput->writeStrobe(0);
    }
    // Collects count successive reads, one shifted bit each, so a whole serial read can be
    // compared at once.
    std::vector<int> readPort(uint8_t port, int count) {
        std::vector<int> bits;
        for (int i = 0; i < count; ++i) bits.push_back(gInput->readPort(port));
        return bits;
    }

    videoRequests video;
};

TEST_F(inputTest, defaultBindings) {
    // Indexes 8 to 15 (pad 2) default to 0, which leaves pad 2 unbound because scancode 0 matches
    // no key.
    const int32_t expected[input::bindingCount] = {29, 27, 4, 22, 82, 81, 80, 79, 0, 0, 0, 0,
                                                   0,  0,  0, 0,  70, 41, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < input::bindingCount; ++i) EXPECT_EQ(gInput->bindings[i].scancode, expected[i]) << i;
}

TEST_F(inputTest, serialReadsFollowTheStrobe) {
    press(SDL_SCANCODE_Z);
    strobe();
    // Bits come out in binding order. Bit 0 is binding 0 (A, held by Z), so only the first read is
    // 1.
    EXPECT_EQ(readPort(1, 8), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));

    press(SDL_SCANCODE_S);      // Start
    press(SDL_SCANCODE_RIGHT);  // Right
    release(SDL_SCANCODE_Z);
    strobe();
    release(SDL_SCANCODE_S);  // released after the strobe: still read as held
    // Start is binding 3 and Right is binding 7, hence the 1s at the fourth and eighth reads.
    EXPECT_EQ(readPort(1, 8), (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1}));

    // While the strobe stays high every read returns button A, live changes unseen.
    press(SDL_SCANCODE_Z);
    gInput->writeStrobe(1);
    release(SDL_SCANCODE_Z);
    EXPECT_EQ(readPort(1, 5), (std::vector<int>{1, 1, 1, 1, 1}));
}

// Past the eighth button the pad answers 1; pad 2's buttons and the hot keys,
// all unpressed, would read 0 if the index walked on.
TEST_F(inputTest, readsPastEightButtonsReturnOne) {
    // Binding 9 is pad 2's second button, so it gives port 2's only 1 before the reads run past
    // the end.
    gInput->bindings[8 + 1].pressed = 1;  // pad 2 B
    strobe();
    EXPECT_EQ(readPort(1, 12), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(readPort(2, 10), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 1, 1}));
    // A new strobe restarts both read positions, so port 1 again begins with 0 and port 2 with 0,
    // 1.
    strobe();
    EXPECT_EQ(readPort(1, 1), std::vector<int>{0});
    EXPECT_EQ(readPort(2, 2), (std::vector<int>{0, 1}));
}

TEST_F(inputTest, findButtonIsButtonMajor) {
    gInput->bindings[1].scancode = 100;      // pad 1 B
    gInput->bindings[8 + 0].scancode = 100;  // pad 2 A comes first
    gInput->bindings[8 + 3].scancode = 101;  // pad 2 Start
    gInput->bindings[7].scancode = 101;      // pad 1 Right
    // findButton walks button by button, trying pad 1 then pad 2 for each button. So index 8
    // (button 0 of pad 2) is found before index 1, and 11 (button 3) before 7.
    EXPECT_EQ(gInput->findButton(100), 8);
    EXPECT_EQ(gInput->findButton(101), 11);
    EXPECT_EQ(gInput->findButton(SDL_SCANCODE_Z), 0);
    EXPECT_EQ(gInput->findButton(SDL_SCANCODE_F1), -1);  // hot keys are not buttons
    // Scancode 0 is never matched, even though all of pad 2's defaults are 0.
    EXPECT_EQ(gInput->findButton(0), -1);

    // Only the binding findButton returns is set. Pad 1 B shares the code but stays released.
    press(100);
    EXPECT_EQ(gInput->bindings[8].pressed, 1);
    EXPECT_EQ(gInput->bindings[1].pressed, 0);
}

TEST_F(inputTest, scancodeZeroMatchesNothing) {
    // With the end-game hot key also on 0, a press of 0 must neither press an unbound pad 2 button
    // nor stop the session.
    gInput->bindings[16 + input::endGame].scancode = 0;
    press(0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(gInput->bindings[i].pressed, 0) << i;
    EXPECT_TRUE(gGameSession->running);
}

TEST_F(inputTest, hotKeysRaiseTheirRequests) {
    struct row {
        const char* name;
        int32_t scancode;
        std::function<void()> before;
        std::function<void()> check;
    };
    gameSession*& s = gGameSession;
    const row rows[] = {
        {"capture", SDL_SCANCODE_PRINTSCREEN, [] {}, [&] { EXPECT_TRUE(video.singleCaptureRequest); }},
        {"end game", SDL_SCANCODE_ESCAPE, [] {}, [&] { EXPECT_FALSE(s->running); }},
        {"save state", SDL_SCANCODE_F1, [] {}, [&] { EXPECT_TRUE(s->saveRequest); }},
        {"load state", SDL_SCANCODE_F2, [] {}, [&] { EXPECT_TRUE(s->loadRequest); }},
        {"pause while running", SDL_SCANCODE_F3, [&] { s->pauseMode = 0; }, [&] { EXPECT_EQ(s->pendingMode, 1); }},
        {"pause while paused", SDL_SCANCODE_F3, [&] { s->pauseMode = 1; }, [&] { EXPECT_EQ(s->pendingMode, 0); }},
        {"pause while stepping", SDL_SCANCODE_F3, [&] { s->pauseMode = 2; }, [&] { EXPECT_EQ(s->pendingMode, 1); }},
        {"one frame", SDL_SCANCODE_F4, [] {}, [&] { EXPECT_EQ(s->pendingMode, 2); }},
        {"generate data", SDL_SCANCODE_F5, [] {}, [&] { EXPECT_TRUE(video.generateDataRequest); }},
        {"continuous on", SDL_SCANCODE_F6, [&] { video.continuousFrameCount = 9; },
         [&] {
             EXPECT_TRUE(video.continuousCapture);
             EXPECT_EQ(video.continuousFrameCount, 0);
         }},
        {"continuous off", SDL_SCANCODE_F6, [&] { video.continuousCapture = true; },
         [&] { EXPECT_FALSE(video.continuousCapture); }},
    };
    // Each row starts from new video requests and a new running session. It checks that key-up
    // changes nothing, with pendingMode still -1, and then that key-down raises the row's request.
    // F3 takes mode 0 to 1, 1 to 0 and 2 to 1, while F4 asks for 2.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        video = videoRequests();
        delete s;
        s = new gameSession();
        s->running = true;
        r.before();
        release(r.scancode);  // hot keys act on key-down only
        EXPECT_TRUE(s->running);
        EXPECT_FALSE(s->saveRequest || s->loadRequest || video.singleCaptureRequest || video.generateDataRequest);
        EXPECT_EQ(s->pendingMode, -1);
        // Only the "continuous on" row seeds a nonzero frame count, so this checks that key-up
        // left the seed alone. Turning capture on with F6 then resets the count to 0.
        EXPECT_EQ(video.continuousFrameCount == 0, r.name != std::string("continuous on"));
        press(r.scancode);
        r.check();
    }
}

TEST_F(inputTest, sharedKeysAndMissingObjects) {
    // Bound to a pad button and two hot keys: the button and only the lower hot key act.
    gInput->bindings[16 + input::saveState].scancode = SDL_SCANCODE_Z;
    gInput->bindings[16 + input::loadState].scancode = SDL_SCANCODE_Z;
    press(SDL_SCANCODE_Z);
    EXPECT_EQ(gInput->bindings[0].pressed, 1);
    EXPECT_TRUE(gGameSession->saveRequest);
    EXPECT_FALSE(gGameSession->loadRequest);

    // With no session and no video, hot keys are skipped and buttons still work.
    delete gGameSession;
    gGameSession = nullptr;
    gLinks.video = nullptr;
    // The codes are the hot-key defaults from defaultBindings, so each hot key is pressed once
    // with nothing to act on. X should still press binding 1.
    for (int32_t code : {41, 58, 59, 60, 61, 62, 63, 70, int32_t(SDL_SCANCODE_X)}) press(code);
    // A quit event must also be tolerated with no session.
    handleSdlEvent(keyEvent(SDL_QUIT, 0));
    EXPECT_EQ(gInput->bindings[1].pressed, 1);
}

TEST_F(inputTest, quitEndsTheGameAndOtherEventsAreIgnored) {
    SDL_Event other{};
    other.type = SDL_MOUSEBUTTONDOWN;
    // A mouse event changes nothing, while a quit event stops the session.
    handleSdlEvent(other);
    EXPECT_TRUE(gGameSession->running);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    handleSdlEvent(quit);
    EXPECT_FALSE(gGameSession->running);
}

TEST_F(inputTest, resetPadsClearsPadState) {
    for (int i = 0; i < 16; ++i) gInput->bindings[i].pressed = gInput->bindings[i].latched = 1;
    gInput->readIndex1 = 5;
    gInput->readIndex2 = 8;
    gInput->writeStrobe(0);
    // Clears pad state, read positions and the shifting flag but keeps the scancode bindings. It
    // also sets SDL to ignore mouse and window events.
    gInput->resetPads();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(gInput->bindings[i].pressed, 0) << i;
        EXPECT_EQ(gInput->bindings[i].latched, 0) << i;
    }
    EXPECT_EQ(gInput->readIndex1, 0);
    EXPECT_EQ(gInput->readIndex2, 0);
    EXPECT_FALSE(gInput->shifting);
    EXPECT_EQ(gInput->bindings[0].scancode, SDL_SCANCODE_Z);
    // SDL_EventState with SDL_QUERY reports the current state without changing it.
    for (uint32_t type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_WINDOWEVENT})
        EXPECT_EQ(SDL_EventState(type, SDL_QUERY), SDL_IGNORE) << type;
}

}  // namespace
