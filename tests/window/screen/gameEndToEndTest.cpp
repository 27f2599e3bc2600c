#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/gameSession.h"
#include "core/input.h"
#include "gui/fieldText.h"
#include "tests/window/mainWindow.h"

namespace {

// A test's steps, run one by one from a timer inside the toolkit's own event loop, as
// a user's clicks arrive: before a game from the loop itself, during one from the
// window's service inside "Start game". A step returns true when it is done.
class script {
public:
    using step = std::function<bool()>;

    void run(std::vector<step> list, std::chrono::seconds limit) {
        steps = std::move(list);
        deadline = std::chrono::steady_clock::now() + limit;
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
        timer.Start(20);
        loop.Run();
        timer.Stop();
    }

private:
    // A step may hold the loop for a whole game (a click's handler runs the game), so
    // the script moves past a step before running it, and the ticks the game serves
    // run the steps after it.
    void tick() {
        if (next < steps.size() && std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "step " << next << " did not finish in time";
            if (gGameSession) gGameSession->running = false;
            next = steps.size();
        }
        if (next == steps.size()) {
            if (!gGameSession) loop.Exit();
            return;
        }
        const size_t current = next++;
        if (!steps[current]() && next == current + 1) next = current;
    }

    std::vector<step> steps;
    size_t next = 0;
    std::chrono::steady_clock::time_point deadline;
    wxTimer timer;
    wxGUIEventLoop loop;
};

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
    script::step waitForFrames(uint32_t frames) {
        return [frames] { return gGameSession && gGameSession->frameCount >= frames; };
    }

    wxUIActionSimulator simulator;
    const std::string romPath = folder.file("game.nes");
    const std::string batteryPath = folder.file("game.sav");
};

std::vector<script::step> joined(std::initializer_list<std::vector<script::step>> parts) {
    std::vector<script::step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Start with a click, let frames run, rebind a key mid-game, end with a second click:
// the battery file is written and at exit the settings file holds the binding.
TEST_F(gameEndToEnd, aGameStartedAndEndedWithClicksKeepsItsRebinding) {
    const int32_t newKey = SDL_SCANCODE_J;
    uint32_t framesAtRebinding = 0;
    bool ended = false;
    script s;
    s.run(joined({
              {showPage(frame->generalPage)},
              click(frame->startGameButton),
              {waitForFrames(30)},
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
              {waitForFrames(framesAtRebinding + 10)},
              click(frame->startGameButton),
              {[&] { return ended = !gGameSession; }},
          }),
          std::chrono::seconds(60));
    EXPECT_TRUE(ended);
    EXPECT_GT(framesAtRebinding, 0u);
    EXPECT_EQ(gInput->bindings[9].scancode, newKey);
    ASSERT_TRUE(std::filesystem::exists(batteryPath));
    EXPECT_EQ(std::filesystem::file_size(batteryPath), 8192u);

    closeWindow();
    endProgramObjects();
    const std::string settings = readText(folder.file("mirvo.ini"));
    EXPECT_NE(settings.find("input:controller,1,1," + std::to_string(newKey) + "\n"), std::string::npos) << settings;
}

}  // namespace
