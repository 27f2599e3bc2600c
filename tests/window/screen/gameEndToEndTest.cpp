#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "audio/audio.h"
#include "core/cartridge.h"
#include "core/gameSession.h"
#include "core/input.h"
#include "gui/fieldText.h"
#include "tests/window/mainWindow.h"
#include "tests/window/screen/gameScript.h"
#include "video/video.h"

namespace {

class gameEndToEnd : public mainWindowTest {
public:
    void SetUp() override {
        mainWindowTest::SetUp();
        writeFileBytes(romPath, drawingBatteryGame().bytes());
        frame->romFilePicker->SetPath(fromBytes(romPath));
        settle(frame);
    }

    script::step showPage(wxWindow* page) {
        return [this, page] {
            frame->notebook->SetSelection(frame->notebook->FindPage(page));
            return true;
        };
    }
    // The pointer moves in one step and clicks in the next, once the toolkit has seen it.
    std::vector<script::step> click(wxWindow* control) {
        return {[this, control] {
                    const wxRect area = control->GetScreenRect();
                    simulator.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
                    return true;
                },
                [this] {
                    simulator.MouseClick();
                    return true;
                }};
    }
    // What the X server shows of the game window.
    script::step readGameWindow(wxImage& picture) {
        return [&picture] {
            EXPECT_NE(gVideo->window, nullptr) << "no game window";
            if (gVideo->window) picture = screenImage(gameWindowArea());
            return true;
        };
    }
    script::step waitForFrames(uint32_t frames) {
        return [frames] { return gGameSession && gGameSession->frameCount >= frames; };
    }
    // Some ticks of the timer, for what should not happen.
    script::step waitTicks(int ticks) {
        return [ticks, count = 0]() mutable { return ++count >= ticks; };
    }

    wxUIActionSimulator simulator;
    const std::string romPath = folder.file("game.nes");
    const std::string batteryPath = folder.file("game.sav");
};

// Start with a click, let frames run, rebind a key mid-game, end with a second click:
// the game window shows the game's picture, the battery file is written and at exit
// the settings file holds the binding.
TEST_F(gameEndToEnd, aGameStartedAndEndedWithClicksKeepsItsRebinding) {
    const int32_t newKey = SDL_SCANCODE_J;
    uint32_t framesAtRebinding = 0;
    bool ended = false, heldDuringGame = false;
    wxImage picture;
    script s;
    s.run(joined({
              {showPage(frame->generalPage)},
              click(frame->startGameButton),
              {waitForFrames(30)},
              {readGameWindow(picture)},
              {[&] {
                  wxChoice* choice = frame->pad2BChoice;
                  for (unsigned item = 0; item < choice->GetCount(); ++item)
                      if (*static_cast<int32_t*>(choice->GetClientData(item)) == newKey) choice->SetSelection(item);
                  auto* chosen = new wxCommandEvent(wxEVT_CHOICE, choice->GetId());
                  chosen->SetEventObject(choice);
                  choice->GetEventHandler()->QueueEvent(chosen);
                  framesAtRebinding = gGameSession->frameCount;
                  return true;
              }},
              {[&] { return gInput->bindings[9].scancode == newKey; }},
              // The running game hears the new key, typed into its window.
              {[&] {
                  simulator.MouseMove(gameWindowArea().GetPosition() + wxPoint(100, 100));
                  return true;
              }},
              {[&] { return simulator.KeyDown('j'); }},
              {[&] { return heldDuringGame = gInput->bindings[9].pressed != 0; }},
              {[&] { return simulator.KeyUp('j'); }},
              {[&] { return gInput->bindings[9].pressed == 0; }},
              {[&] { return gGameSession->frameCount >= framesAtRebinding + 10; }},
              click(frame->startGameButton),
              {[&] { return ended = !gGameSession; }},
          }),
          std::chrono::seconds(60));
    EXPECT_TRUE(ended);
    ASSERT_TRUE(picture.IsOk());
    std::filesystem::create_directories(MIRVO_BINARY_DIR "/screenshots");
    picture.SaveFile(MIRVO_BINARY_DIR "/screenshots/game-window.png", wxBITMAP_TYPE_PNG);
    // Every tile is light blue ($21) with its last column white ($30), but for one
    // pixel of colour 2 ($27).
    const std::map<int, int> colours = nesColours(picture);
    const double pixels = picture.GetWidth() * picture.GetHeight();
    ASSERT_EQ(colours.size(), 3u);
    for (const auto& [colour, share] : std::map<int, double>{{0x21, 56 / 64.0}, {0x27, 1 / 64.0}, {0x30, 7 / 64.0}}) {
        ASSERT_EQ(colours.count(colour), 1u) << colour;
        EXPECT_NEAR(colours.at(colour) / pixels, share, 0.002) << colour;
    }
    EXPECT_GT(framesAtRebinding, 0u);
    EXPECT_TRUE(heldDuringGame);
    EXPECT_EQ(gInput->bindings[9].scancode, newKey);
    ASSERT_TRUE(std::filesystem::exists(batteryPath));
    EXPECT_EQ(std::filesystem::file_size(batteryPath), 8192u);

    closeWindow();
    endProgramObjects();
    const std::string settings = readText(folder.file("mirvo.ini"));
    EXPECT_NE(settings.find("input:controller,1,1," + std::to_string(newKey) + "\n"), std::string::npos) << settings;
}

// The toolkit's close (the window manager's close box) during a game ends the game;
// the main window goes once the loop has returned, never under it.
TEST_F(gameEndToEnd, closingTheMainWindowDuringAGameEndsTheGameFirst) {
    bool gameWindowOpen = false;
    script s;
    s.run(joined({
              {showPage(frame->generalPage)},
              click(frame->startGameButton),
              {waitForFrames(20)},
              {[&] {
                  gameWindowOpen = gVideo->window != nullptr;
                  frame->Close();
                  return true;
              }},
              {[] { return !gGameSession; }},
          }),
          std::chrono::seconds(60));
    EXPECT_TRUE(gameWindowOpen);
    EXPECT_EQ(gVideo->window, nullptr) << "the game window stayed open";
    EXPECT_TRUE(std::filesystem::exists(batteryPath));
    processEvents(2);
    EXPECT_FALSE(frame) << "the main window stayed open";
    EXPECT_EQ(gMainFrame, nullptr);
}

class answerWith : public wxModalDialogHook {
public:
    explicit answerWith(int given) : answer(given) { Register(); }
    int asked = 0;

protected:
    int Enter(wxDialog*) override {
        ++asked;
        return answer;
    }

private:
    int answer;
};

// With audio pack edits not saved, "Start game" asks first: "Cancel" starts nothing,
// "Save" writes the pack and then plays.
TEST_F(gameEndToEnd, unsavedPackEditsAreAskedAboutBeforeTheGameWindowOpens) {
    gCartridge->loadRom(romPath);
    gAudio->audioFiles = {"theme.ogg"};
    const std::string packFile = folder.file("game/audio.txt");
    frame->audioPackModified = true;
    {
        answerWith cancel(wxID_CANCEL);
        script s;
        s.run(joined({{showPage(frame->generalPage)}, click(frame->startGameButton), {waitTicks(10)}}),
              std::chrono::seconds(30));
        EXPECT_EQ(cancel.asked, 1);
        EXPECT_TRUE(frame->audioPackModified);
        EXPECT_FALSE(std::filesystem::exists(packFile));
        EXPECT_FALSE(std::filesystem::exists(batteryPath)) << "a game was played";
    }
    answerWith save(wxID_YES);
    bool savedBeforePlaying = false, gameWindowOpen = false;
    script s;
    s.run(joined({
              click(frame->startGameButton),
              {waitForFrames(10)},
              {[&] {
                  savedBeforePlaying = std::filesystem::exists(packFile);
                  gameWindowOpen = gVideo->window != nullptr;
                  return true;
              }},
              click(frame->startGameButton),
              {[] { return !gGameSession; }},
          }),
          std::chrono::seconds(60));
    EXPECT_EQ(save.asked, 1);
    EXPECT_TRUE(savedBeforePlaying);
    EXPECT_TRUE(gameWindowOpen);
    EXPECT_FALSE(frame->audioPackModified);
    EXPECT_EQ(readText(packFile), "<mp3>theme.ogg\n");
    EXPECT_TRUE(std::filesystem::exists(batteryPath));
}

}  // namespace
