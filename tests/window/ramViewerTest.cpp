/*
 * Checks the RAM viewer grid on the main window: each refresh shows all 2048 bytes in hex, and a
 * changed byte is shown as "new(old)". The first test writes RAM directly and calls
 * refreshRamViewer itself. It also checks that the window puts that refresh into gLinks while it
 * is open and clears it on close. The second test runs a small ROM through scripted steps and
 * reads the grid at pause, resume and single-frame step, to show which of those the game loop
 * refreshes on.
 */
#include <SDL.h>

#include <cstdio>
#include <string>

#include "core/coreLinks.h"
#include "core/input.h"
#include "core/sysMemory.h"
#include "gui/fieldText.h"
#include "gui/ramViewer.h"
#include "tests/window/mainWindow.h"
#include "tests/window/script.h"

namespace {

// Lower-case hex without leading zeros, as the grid shows bytes and row labels; eight chars fit
// any value used here.
std::string hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

class ramViewerTest : public mainWindowTest {
public:
    // The cell of a RAM address: row address / 16, column address % 16 + 1.
    std::string cell(int address) const {
        // Column 0 holds the row label, so byte columns start at 1.
        return toBytes(getListCellText(frame->ramList, address / ramColumns, address % ramColumns + 1));
    }
};

TEST_F(ramViewerTest, aRefreshShowsEveryByteAndMarksTheChangedOnesWithTheirLastValue) {
    EXPECT_NE(gLinks.refreshRamViewer, nullptr) << "the window gave the game loop no refresh";
    uint8_t* ram = gSysMemory->ram;
    // Mixing in a / 256 keeps equal offsets in different 256-byte pages from holding the same
    // value.
    for (int a = 0; a < 2048; ++a) ram[a] = static_cast<uint8_t>(a * 7 + a / 256);
    ram[0x123] = 5;
    ram[0x7F3] = 0xAB;
    // Before the first refresh every byte cell is still empty.
    for (int a = 0; a < 2048; ++a) ASSERT_EQ(cell(a), "") << a;

    frame->refreshRamViewer();
    for (int r = 0; r < ramRows; ++r) ASSERT_EQ(toBytes(getListCellText(frame->ramList, r, 0)), hex(r));
    for (int a = 0; a < 2048; ++a) ASSERT_EQ(cell(a), hex(ram[a])) << a;
    // Row "7f", column "3" is $07F3.
    EXPECT_EQ(toBytes(getListCellText(frame->ramList, 0x7F, 4)), "ab");

    ram[0x123] = 7;
    // The mark compares against the value at the last refresh only, so a write undone in between
    // leaves no mark.
    ram[0x456] = 0x11;  // changes and changes back before the next refresh
    ram[0x456] = static_cast<uint8_t>(0x456 * 7 + 0x456 / 256);
    frame->refreshRamViewer();
    EXPECT_EQ(cell(0x123), "7(5)");
    EXPECT_EQ(cell(0x456), hex(ram[0x456]));
    frame->refreshRamViewer();
    EXPECT_EQ(cell(0x123), "7(5)") << "an unchanged byte keeps its mark";
    ram[0x123] = 9;
    ram[0x7F3] = 0;
    frame->refreshRamViewer();
    // The mark now holds 7, the value at the previous refresh, not the 5 first shown.
    EXPECT_EQ(cell(0x123), "9(7)");
    EXPECT_EQ(cell(0x7F3), "0(ab)");
    for (int a = 0; a < 2048; ++a) {
        if (a != 0x123 && a != 0x7F3) {
            ASSERT_EQ(cell(a), hex(ram[a])) << a;
        }
    }

    closeWindow();
    EXPECT_EQ(gLinks.refreshRamViewer, nullptr) << "the window's link outlived it";
}

// Counts $10 up in every vertical blank's NMI, forever.
inesBuilder frameCountingGame() {
    inesBuilder image(1, 1);
    const uint8_t program[] = {
        0xA9, 0x80, 0x8D, 0x00, 0x20,  // LDA #$80, STA $2000: NMI on
        0x4C, 0x05, 0x80,              // JMP $8005
        0xE6, 0x10,                    // NMI: INC $10
        0x40,                          // RTI
    };
    std::copy(std::begin(program), std::end(program), image.prg.begin());
    const uint8_t vectors[] = {0x08, 0x80, 0x00, 0x80, 0x0A, 0x80};  // NMI, reset, IRQ
    // With the vectors little-endian, NMI $8008 is the INC at program offset 8, reset $8000 is the
    // first LDA, and IRQ $800A is the RTI.
    std::copy(std::begin(vectors), std::end(vectors), image.prg.begin() + 0x3FFA);
    return image;
}

class ramViewerInGame : public ramViewerTest {
public:
    void SetUp() override {
        ramViewerTest::SetUp();
        // The session is to render into the fixture's scriptedVideo; this is cleared in TearDown,
        // before the base teardown runs.
        gSessionLinks.video = &video;
        writeFileBytes(romPath, frameCountingGame().bytes());
        // The ROM written above is placed in the picker, so starting a game loads the counting
        // program.
        frame->romFilePicker->SetPath(fromBytes(romPath));
    }
    void TearDown() override {
        gSessionLinks.video = nullptr;
        ramViewerTest::TearDown();
    }

    // The hot key as the game window would report it.
    static script::step press(input::hotKey key) {
        return [key] {
            // Pushes both a down and an up event with the scancode bound to the hot key, then
            // returns true so the script goes on at once.
            for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event event{};
                event.type = type;
                event.key.keysym.scancode = static_cast<SDL_Scancode>(gInput->bindings[input::firstHotKey + key].scancode);
                SDL_PushEvent(&event);
            }
            return true;
        };
    }
    static script::step untilPaused() {
        // The test treats pauseMode 1 as paused and 0 as running.
        return [] { return gGameSession && gGameSession->pauseMode == 1; };
    }

    scriptedVideo video;
    const std::string romPath = folder.file("counter.nes");
};

// The loop refreshes the grid when the game pauses and when it steps one frame, not
// when it resumes.
TEST_F(ramViewerInGame, pausingAndSteppingRefreshTheGridResumingDoesNot) {
    // The zero-page byte that the NMI handler increments once per frame.
    constexpr int counter = 0x10;
    uint8_t firstPause = 0, secondPause = 0;
    uint32_t pausedAt = 0;
    std::string afterFirstPause, afterResuming, afterSecondPause, afterStep, otherCellAfterStep;
    uint8_t ramAfterResuming = 0, ramAfterStep = 0;
    uint32_t stepFrames = 0;
    script s;
    s.run({
              [&] {
                  pressStartLater();
                  return true;
              },
              [] { return gGameSession && gGameSession->frameCount >= 5; },
              press(input::pause),
              untilPaused(),
              [&] {
                  firstPause = gSysMemory->ram[counter];
                  afterFirstPause = cell(counter);
                  pausedAt = gGameSession->frameCount;
                  return true;
              },
              press(input::pause),
              [&] { return gGameSession->pauseMode == 0 && gGameSession->frameCount >= pausedAt + 10; },
              [&] {
                  ramAfterResuming = gSysMemory->ram[counter];
                  afterResuming = cell(counter);
                  return true;
              },
              press(input::pause),
              untilPaused(),
              [&] {
                  secondPause = gSysMemory->ram[counter];
                  afterSecondPause = cell(counter);
                  pausedAt = gGameSession->frameCount;
                  return true;
              },
              press(input::runOneFrame),
              [&] { return gGameSession->frameCount > pausedAt && gGameSession->pauseMode == 1; },
              [&] {
                  ramAfterStep = gSysMemory->ram[counter];
                  afterStep = cell(counter);
                  otherCellAfterStep = cell(0x7FF);
                  stepFrames = gGameSession->frameCount - pausedAt;
                  // Ends the session; the last step waits until it is gone so the run finishes
                  // cleanly.
                  pressStartLater();
                  return true;
              },
              [] { return !gGameSession; },
          },
          std::chrono::seconds(60));
    EXPECT_EQ(afterFirstPause, hex(firstPause)) << "the first pause fills the grid";
    EXPECT_NE(ramAfterResuming, firstPause) << "the game did not run on";
    EXPECT_EQ(afterResuming, hex(firstPause)) << "resuming refreshed the grid";
    EXPECT_NE(secondPause, firstPause);
    // The mark holds the first pause's value, since resuming did not refresh the grid in between.
    EXPECT_EQ(afterSecondPause, hex(secondPause) + "(" + hex(firstPause) + ")");
    EXPECT_EQ(stepFrames, 1u);
    EXPECT_EQ(ramAfterStep, static_cast<uint8_t>(secondPause + 1));
    EXPECT_EQ(afterStep, hex(ramAfterStep) + "(" + hex(secondPause) + ")") << "the stepped frame was not shown";
    // The program never writes $07FF, so its cell shows no change mark.
    EXPECT_EQ(otherCellAfterStep, "0");
}

}  // namespace
