#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <wx/weakref.h>

#include "app/config.h"
#include "app/programObjects.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "core/sessionLinks.h"
#include "gui/fraMirvoImp.h"
#include "tests/support/inesBuilder.h"
#include "tests/window/toolkit.h"

// The main window with the program's objects of a temporary program folder, as the
// program starts them; the settings file is written when they end.
class mainWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        // The program folder holds the shaders, as the program's own does.
        std::filesystem::copy(MIRVO_SHADERS, folder.file("shader"));
        ASSERT_TRUE(createProgramObjects(folder.path)) << SDL_GetError();
        openWindow();
    }
    void TearDown() override {
        closeWindow();
        endProgramObjects();
    }

    void openWindow() {
        frame = new fraMirvoImp;
        frame->Show();
        gMainFrame = frame;
        processEvents();
    }
    void closeWindow() {
        if (frame) frame->Destroy();
        processEvents(2);
    }
    // Shows a page and lets the toolkit lay it out.
    void showPage(wxWindow* page) {
        frame->notebook->SetSelection(frame->notebook->FindPage(page));
        settle(page);
    }
    // Writes the settings file, as the program does at exit.
    void endProgramObjects() {
        if (gConfig) destroyProgramObjects();
    }

    // Sends a control's own event, as the toolkit does once the control has changed.
    template <class eventClass = wxCommandEvent>
    void send(wxWindow* control, wxEventType type) {
        eventClass event(type, control->GetId());
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }

    // Escape as the toolkit hands a key on: first to the window that has the focus,
    // and up from there to its dialog or frame.
    static void pressEscape(wxWindow* focus) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(focus);
        focus->GetEventHandler()->ProcessEvent(key);
    }

    // A press of "Start game" that the event loop dispatches later: during a game, at
    // the window's next service; from a timer's step, once the step has returned, so
    // the game runs in that dispatch while the timer keeps ticking.
    void pressStartLater() {
        auto* press = new wxCommandEvent(wxEVT_BUTTON, frame->startGameButton->GetId());
        press->SetEventObject(frame->startGameButton);
        frame->startGameButton->GetEventHandler()->QueueEvent(press);
    }

    tempFolder folder;
    wxWeakRef<fraMirvoImp> frame;
};

// The game window as the session sees it, without one: it presents every frame at
// once and runs a test's action when the game reaches a frame.
class scriptedVideo : public sessionVideo {
public:
    void beginSession() override { ++begun; }
    void drawFrame() override {
        const auto action = actions.find(++frames);
        if (action != actions.end()) action->second();
        // Far more frames than any test waits for: the window was not served.
        if (frames == frameLimit) {
            ADD_FAILURE() << "the game was not ended after " << frameLimit << " frames";
            gGameSession->running = false;
        }
    }
    bool frameNotDue() const override { return false; }
    void prepareFrame() override {}
    void endSession() override { ++ended; }

    std::map<int, std::function<void()>> actions;
    int begun = 0;
    int ended = 0;
    int frames = 0;
    static constexpr int frameLimit = 3000;
};

inline std::string readText(const std::string& path) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A battery game that draws: after two vertical blanks it fills the palette and the
// first name table with tile 64 (its last column is colour 3, so the picture has
// white stripes on light blue), turns the background on and then increments $6000,
// battery-backed PRG RAM, forever.
inline inesBuilder drawingBatteryGame() {
    inesBuilder image(1, 1, 0x02);
    const uint8_t program[] = {
        0x2C, 0x02, 0x20,        // BIT $2002
        0x2C, 0x02, 0x20,        // BIT $2002
        0x10, 0xFB,              // BPL -5
        0x2C, 0x02, 0x20,        // BIT $2002
        0x10, 0xFB,              // BPL -5
        0xA9, 0x3F, 0x8D, 0x06, 0x20,  // palette address $3F00
        0xA9, 0x00, 0x8D, 0x06, 0x20,
        0xA2, 0x00,              // LDX #0
        0xBD, 0x00, 0x90,        // LDA $9000,X
        0x8D, 0x07, 0x20,        // STA $2007
        0xE8, 0xE0, 0x20,        // INX, CPX #32
        0xD0, 0xF5,              // BNE -11
        0xA9, 0x20, 0x8D, 0x06, 0x20,  // name table address $2000
        0xA9, 0x00, 0x8D, 0x06, 0x20,
        0xA9, 0x40,              // LDA #64
        0xA0, 0x04, 0xA2, 0x00,  // LDY #4, LDX #0: 1 KB
        0x8D, 0x07, 0x20,        // STA $2007
        0xE8, 0xD0, 0xFA,        // INX, BNE -6
        0x88, 0xD0, 0xF7,        // DEY, BNE -9
        0xA9, 0x00, 0x8D, 0x00, 0x20,  // control 0, scroll 0
        0x8D, 0x05, 0x20, 0x8D, 0x05, 0x20,
        0xA9, 0x0A, 0x8D, 0x01, 0x20,  // background on, also in the left column
        0xEE, 0x00, 0x60,        // INC $6000
        0x4C, 0x4D, 0x80,        // JMP $804D
    };
    std::copy(std::begin(program), std::end(program), image.prg.begin());
    const uint8_t colours[] = {0x21, 0x16, 0x27, 0x30};
    for (int i = 0; i < 32; ++i) image.prg[0x1000 + i] = colours[i % 4];
    image.prg[0x3FFC] = 0x00;
    image.prg[0x3FFD] = 0x80;
    return image;
}
