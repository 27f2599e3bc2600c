#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>

#include <time.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "app/config.h"
#include "audio/audio.h"
#include "base/platform.h"
#include "core/apu.h"
#include "core/cartridge.h"
#include "core/cpu.h"
#include "core/gameSession.h"
#include "core/input.h"
#include "core/ppu.h"
#include "gui/fieldText.h"
#include "tests/window/mainWindow.h"
#include "video/video.h"

namespace {

// "Start game" with the session as it is, its game window replaced by a script.
class startGameTest : public mainWindowTest {
public:
    void SetUp() override {
        mainWindowTest::SetUp();
        gSessionLinks.video = &video;
        writeFileBytes(romPath, drawingBatteryGame().bytes());
        frame->romFilePicker->SetPath(fromBytes(romPath));
    }
    void TearDown() override {
        gSessionLinks.video = nullptr;
        mainWindowTest::TearDown();
    }

    // As a click does: a running event loop dispatches it, so the whole game runs
    // inside this call. The pointer simulator's clicks arrive inside a yield of that
    // loop; the game must serve the window from there too.
    void pressStart(bool insideYield = false) {
        wxGUIEventLoop loop;
        frame->CallAfter([this, &loop, insideYield] {
            if (insideYield) {
                frame->CallAfter([this] { send(frame->startGameButton, wxEVT_BUTTON); });
                wxTheApp->Yield();
            } else {
                send(frame->startGameButton, wxEVT_BUTTON);
            }
            loop.Exit();
        });
        loop.Run();
    }
    // The game's frame at which the window last served a queued call.
    void atNextService(std::function<void()> call) {
        frame->CallAfter([this, call] {
            servedAtFrame = video.frames;
            call();
        });
    }
    void resetVideo() { video = scriptedVideo(); }

    scriptedVideo video;
    const std::string romPath = folder.file("game.nes");
    const std::string batteryPath = folder.file("game.sav");
    int servedAtFrame = -1;
};

TEST_F(startGameTest, aRomThatDoesNotLoadStartsNoGameAndOpensNoWindow) {
    const std::string truncated = folder.file("truncated.nes");
    std::vector<uint8_t> bytes = drawingBatteryGame().bytes();
    bytes.resize(1000);
    writeFileBytes(truncated, bytes);
    const std::string notInes = folder.file("notes.txt");
    writeFileBytes(notInes, {'h', 'i'});
    for (const std::string& path : {truncated, notInes}) {
        SCOPED_TRACE(path);
        frame->romFilePicker->SetPath(fromBytes(path));
        pressStart();
        EXPECT_EQ(video.begun, 0) << "the game window was opened";
        EXPECT_EQ(gGameSession, nullptr);
        EXPECT_FALSE(gCartridge->loaded);
        EXPECT_EQ(gCartridge->romPath, path) << "the load was tried with the picked path";
        EXPECT_EQ(SDL_WasInit(0), 0u);
        EXPECT_TRUE(frame->IsShown());
        EXPECT_EQ(frame->startGameButton->GetLabel(), "Start game");
    }
}

// Mid-game the window is served: a rebinding lands in input while the game goes on, a
// second press ends the game, the battery file is written and at exit the settings
// file holds the new binding.
TEST_F(startGameTest, theWindowIsServedDuringTheGameAndASecondPressEndsIt) {
    const int32_t newKey = SDL_SCANCODE_K;
    bool inGame = false, ppuCaughtUp = false, apuCaughtUp = false, controlsAsBefore = false;
    video.actions[3] = [&] {
        atNextService([&] {
            inGame = gGameSession && gGameSession->running;
            if (!inGame) return;
            // What a handler changes must not reach dots already due: both units caught up.
            const uint32_t dots = gPpu->dotCounter;
            gPpu->sync();
            ppuCaughtUp = gPpu->dotCounter == dots;
            apuCaughtUp = gApu->cycles == gApu->pendingTarget;
            // The button keeps its label and nothing on the settings pages is disabled.
            controlsAsBefore = frame->startGameButton->GetLabel() == "Start game";
            for (wxWindow* page : {frame->generalPage, frame->inputPage, frame->videoPage, frame->audioPage})
                for (wxWindow* control : page->GetChildren()) controlsAsBefore &= control->IsEnabled();
            wxChoice* choice = frame->pad1AChoice;
            for (unsigned item = 0; item < choice->GetCount(); ++item)
                if (*static_cast<int32_t*>(choice->GetClientData(item)) == newKey) choice->SetSelection(item);
            send(choice, wxEVT_CHOICE);
            pressStartLater();
        });
    };
    pressStart(true);
    EXPECT_EQ(video.begun, 1);
    EXPECT_EQ(video.ended, 1);
    EXPECT_EQ(gGameSession, nullptr);
    EXPECT_TRUE(inGame);
    EXPECT_TRUE(ppuCaughtUp);
    EXPECT_TRUE(apuCaughtUp);
    // Served from the loop at the first service after the frame that queued the call:
    // the same frame when that frame took longer than the service interval.
    EXPECT_GE(servedAtFrame, 3);
    EXPECT_EQ(gInput->bindings[0].scancode, newKey);
    EXPECT_TRUE(controlsAsBefore);
    // Every frame increments $6000: the battery file holds the game's PRG RAM.
    ASSERT_TRUE(std::filesystem::exists(batteryPath));
    EXPECT_EQ(std::filesystem::file_size(batteryPath), 8192u);

    // The next press starts a new game.
    resetVideo();
    video.actions[2] = [&] { pressStartLater(); };
    pressStart();
    EXPECT_EQ(video.begun, 1);
    EXPECT_EQ(video.ended, 1);
    EXPECT_EQ(gGameSession, nullptr);

    closeWindow();
    endProgramObjects();
    const std::string settings = readText(folder.file("mirvo.ini"));
    EXPECT_NE(settings.find("input:controller,0,0," + std::to_string(newKey) + "\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("gamePath:" + romPath + "\n"), std::string::npos) << settings;
}

// The loop runs inside "Start game" on this window's stack: a close ends the game
// first and the window goes only once the loop has returned.
TEST_F(startGameTest, closingTheWindowDuringAGameEndsTheGameFirst) {
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced close" : "close");
        if (!frame) {
            openWindow();
            frame->romFilePicker->SetPath(fromBytes(romPath));
        }
        resetVideo();
        std::filesystem::remove(batteryPath);
        video.actions[3] = [&] { atNextService([&] { frame->Close(force); }); };
        pressStart();
        EXPECT_EQ(video.ended, 1);
        EXPECT_EQ(gGameSession, nullptr);
        EXPECT_TRUE(std::filesystem::exists(batteryPath));
        processEvents(2);
        EXPECT_FALSE(frame) << "the window stayed open after its game";
        EXPECT_EQ(gMainFrame, nullptr);
        EXPECT_EQ(gSessionLinks.serveWindowEvents, nullptr) << "the window's link outlived it";
    }
}

// The game's frames, with the time each came on the clock of the thread's own work:
// the GUI thread runs both the game and the window, and time it spends waiting for the
// processor while the machine is loaded does not count.
class timedVideo : public scriptedVideo {
public:
    void drawFrame() override {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        times.push_back(int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
        scriptedVideo::drawFrame();
    }
    std::vector<int64_t> times;
};

// Each page shown during a game for the first time, then again, then settings changed
// on the pages, each at a service of its own as a user's clicks come. A showing holds
// the game for the work done on its thread before the next frame: a first showing holds
// it no longer than showing the page again does.
TEST_F(startGameTest, aPagesFirstShowingDuringAGameHoldsItNoLongerThanShowingItAgain) {
    timedVideo timed;
    gSessionLinks.video = &timed;
    wxNotebook* pages = frame->notebook;
    const size_t pageCount = pages->GetPageCount();
    std::vector<std::function<void()>> steps;
    // Every page but the first, then the first; twice.
    for (size_t round = 0; round < 2; ++round)
        for (size_t page = 1; page <= pageCount; ++page)
            steps.push_back([pages, page, pageCount] { pages->SetSelection(page % pageCount); });
    const std::function<void()> settings[] = {
        [this] {
            frame->size4xRadio->SetValue(true);
            send(frame->size4xRadio, wxEVT_RADIOBUTTON);
        },
        [this] {
            frame->useGraphicsPackCheck->SetValue(false);
            send(frame->useGraphicsPackCheck, wxEVT_CHECKBOX);
        },
        [this] {
            frame->pad1AChoice->SetSelection(frame->pad1AChoice->FindString("K"));
            send(frame->pad1AChoice, wxEVT_CHOICE);
        },
        [this] {
            frame->useAudioPackCheck->SetValue(false);
            send(frame->useAudioPackCheck, wxEVT_CHECKBOX);
        },
    };
    steps.insert(steps.end(), std::begin(settings), std::end(settings));

    // The frame count at which each step ran, and whether the game was running then.
    std::vector<size_t> stepFrames;
    size_t duringGame = 0;
    std::function<void()> nextStep = [&] {
        timed.actions[timed.frames + 6] = [&] {
            frame->CallAfter([&] {
                if (stepFrames.size() == steps.size()) {
                    pressStartLater();
                    return;
                }
                duringGame += gGameSession && gGameSession->running;
                stepFrames.push_back(timed.times.size());
                steps[stepFrames.size() - 1]();
                nextStep();
            });
        };
    };
    nextStep();
    pressStart();
    gSessionLinks.video = &video;
    ASSERT_EQ(stepFrames.size(), steps.size());
    EXPECT_EQ(duringGame, steps.size());

    // The longest the game went without a frame from a step to the next.
    auto hold = [&](size_t step) {
        const size_t from = stepFrames[step];
        const size_t to = step + 1 < stepFrames.size() ? stepFrames[step + 1] : timed.times.size();
        int64_t longest = 0;
        for (size_t f = from; f < to; ++f) longest = std::max(longest, timed.times[f] - timed.times[f - 1]);
        return longest;
    };
    int64_t firstShowings = 0, laterShowings = 0;
    for (size_t step = 0; step < pageCount; ++step) {
        firstShowings += hold(step);
        laterShowings += hold(step + pageCount);
    }
    // Slack for what the toolkit loads when it first draws a kind of control.
    EXPECT_LE(firstShowings, 2 * laterShowings + 250000)
        << "first showings held the game " << firstShowings / 1000 << " ms, later ones " << laterShowings / 1000
        << " ms";
    EXPECT_EQ(pages->GetCurrentPage(), frame->generalPage);
    EXPECT_EQ(gVideo->screenSizeMode, 2);
    EXPECT_FALSE(gVideo->usePack);
    EXPECT_EQ(gInput->bindings[0].scancode, SDL_SCANCODE_K);
    EXPECT_FALSE(gAudio->usePack);
}

// After a long service (a page drawn) the game has its interval before the window is
// served again, so it can catch up on its frames. Every wait is on the program's own
// clock, the one the service reads, so a loaded machine only makes a wait longer.
TEST_F(startGameTest, theWindowIsServedAgainOnlyAnIntervalAfterTheLastServiceEnded) {
    constexpr int64_t interval = 16000;
    const auto waitUntil = [](int64_t time) {
        while (monotonicMicroseconds() < time) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    int64_t longServiceEnd = 0, laterCall = -1;
    bool longRan = false;
    frame->CallAfter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        longRan = true;
        longServiceEnd = monotonicMicroseconds();
    });
    // Whenever the window was last served, that was an interval ago.
    waitUntil(monotonicMicroseconds() + interval);
    gSessionLinks.serveWindowEvents();
    const int64_t longServiceReturned = monotonicMicroseconds();
    ASSERT_TRUE(longRan);
    frame->CallAfter([&] { laterCall = monotonicMicroseconds(); });
    gSessionLinks.serveWindowEvents();
    if (laterCall >= 0) {
        EXPECT_GE(laterCall - longServiceEnd, interval) << "served again at once after a long service";
    }
    // The long service ended before it returned.
    waitUntil(longServiceReturned + interval);
    gSessionLinks.serveWindowEvents();
    EXPECT_GE(laterCall, 0) << "not served after its interval";
}

// Answers the window's questions in order, and remembers what each asked.
class answeringHook : public wxModalDialogHook {
public:
    std::vector<int> answers;
    std::vector<std::string> asked;

protected:
    int Enter(wxDialog* dialog) override {
        auto* message = dynamic_cast<wxMessageDialog*>(dialog);
        asked.push_back(message ? toBytes(message->GetMessage()) : "?");
        if (answers.empty()) return wxID_CANCEL;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

struct editCase {
    const char* what;
    bool graphicsEdited, audioEdited, romLoaded;
    std::vector<int> answers;
    bool played;          // the game started
    size_t questions;     // dialogs shown: the question, and a failure's report
    bool audioPackSaved;  // "audio.txt" written
    bool flagsLeft;       // the edit flags that were set are still set
};

TEST_F(startGameTest, packEditsAreSavedDroppedOrKeptBeforeAGameStarts) {
    const editCase cases[] = {
        {"no edits: no question", false, false, true, {}, true, 0, false, false},
        {"audio edits, cancel", false, true, true, {wxID_CANCEL}, false, 1, false, true},
        {"audio edits, discard", false, true, true, {wxID_NO}, true, 1, false, false},
        {"audio edits, save", false, true, true, {wxID_YES}, true, 1, true, false},
        {"audio edits, save without a pack folder fails", false, true, false, {wxID_YES, wxID_OK}, false, 2, false,
         true},
        {"graphics edits, save refused", true, false, true, {wxID_YES, wxID_OK}, false, 2, false, true},
        {"both, discard", true, true, true, {wxID_NO}, true, 1, false, false},
    };
    const std::string packFile = folder.file("game/audio.txt");
    answeringHook hook;
    hook.Register();
    for (const editCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.file("game"));
        gCartridge->loadRom(c.romLoaded ? romPath : "");
        gAudio->audioFiles = {"theme.ogg"};
        gAudio->rules.clear();
        frame->graphicsPackModified = c.graphicsEdited;
        frame->audioPackModified = c.audioEdited;
        hook.answers = c.answers;
        hook.asked.clear();
        resetVideo();
        video.actions[2] = [&] { pressStartLater(); };
        const std::string romBefore = gCartridge->romPath;
        pressStart();
        EXPECT_EQ(video.begun, c.played ? 1 : 0);
        EXPECT_EQ(hook.asked.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_NE(hook.asked[0].find("not saved"), std::string::npos) << hook.asked[0];
        }
        if (!c.played) {
            EXPECT_EQ(gCartridge->romPath, romBefore) << "a cancelled start loads no ROM";
        }
        EXPECT_EQ(std::filesystem::exists(packFile), c.audioPackSaved);
        if (c.audioPackSaved) {
            EXPECT_EQ(readText(packFile), "<mp3>theme.ogg\n");
        }
        EXPECT_EQ(frame->graphicsPackModified, c.flagsLeft && c.graphicsEdited);
        EXPECT_EQ(frame->audioPackModified, c.flagsLeft && c.audioEdited);
    }
}

// Discard drops the edits for good: both packs are read again from their files, also
// when the start or load that asked then fails to load its ROM, so the editors show the
// files and a later save writes them back as they were.
TEST_F(startGameTest, discardReadsThePacksBackAlsoWhenTheStartOrLoadThenFails) {
    const std::string packDir = folder.file("game");
    std::filesystem::create_directories(packDir);
    const auto writeText = [](const std::string& path, const std::string& text) {
        writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    };
    writeText(packDir + "/hires.txt", "<tile>5,0,1,2,3,16,8,1,N\n");
    writeText(packDir + "/audio.txt", "<mp3>theme.ogg\n");
    answeringHook hook;
    hook.Register();
    for (wxButton* press : {frame->startGameButton, frame->loadPackDataButton}) {
        SCOPED_TRACE(toBytes(press->GetLabel()));
        frame->romFilePicker->SetPath(fromBytes(romPath));
        send(frame->loadPackDataButton, wxEVT_BUTTON);
        send(frame->loadAudioPackButton, wxEVT_BUTTON);
        ASSERT_NE(gVideo->packGroupIndex[5], -1);
        // The files as a save writes them, before the edits.
        send(frame->savePackDataButton, wxEVT_BUTTON);
        const std::string saved = readText(packDir + "/hires.txt");
        ASSERT_NE(saved.find("<tile>5,"), std::string::npos) << saved;

        gVideo->packGroups[size_t(gVideo->packGroupIndex[5])].mappings.clear();
        frame->packEdited();
        gAudio->audioFiles.push_back("edit.ogg");
        frame->audioPackModified = true;
        frame->romFilePicker->SetPath(fromBytes(folder.file("missing.nes")));
        hook.answers = {wxID_NO};
        hook.asked.clear();
        if (press == frame->startGameButton) pressStart();
        else send(press, wxEVT_BUTTON);
        EXPECT_EQ(hook.asked.size(), 1u);
        EXPECT_EQ(video.begun, 0);
        EXPECT_FALSE(gCartridge->loaded);
        EXPECT_FALSE(frame->graphicsPackModified);
        EXPECT_FALSE(frame->audioPackModified);
        ASSERT_TRUE(gVideo->packGroupIndex);
        ASSERT_NE(gVideo->packGroupIndex[5], -1);
        EXPECT_EQ(gVideo->packGroups[size_t(gVideo->packGroupIndex[5])].mappings.size(), 1u) << "the edit stayed";
        EXPECT_EQ(gAudio->audioFiles, std::vector<std::string>{"theme.ogg"});
        EXPECT_EQ(frame->audioFileChoice->FindString("edit.ogg"), wxNOT_FOUND) << "the page shows the edit";
        send(frame->savePackDataButton, wxEVT_BUTTON);
        EXPECT_EQ(readText(packDir + "/hires.txt"), saved) << "the save wrote the discarded edit";
    }

    // With no game loaded the pack cannot be read back: it goes, and with it an edit of
    // its palette, which goes back to the built-in colours.
    ASSERT_FALSE(gCartridge->loaded);
    const uint32_t builtIn = gVideo->palette[5];
    gVideo->palette[5] ^= 0xFFFFFF00;
    frame->graphicsPackModified = true;
    hook.answers = {wxID_NO};
    pressStart();
    EXPECT_EQ(gVideo->palette[5], builtIn);
    EXPECT_FALSE(gVideo->packGroupIndex) << "the pack of a game no longer loaded stayed";
    EXPECT_FALSE(frame->graphicsPackModified);
}

struct closeCase {
    const char* what;
    bool inGame;
    bool graphicsEdited, audioEdited;
    int answer;
    bool closed;  // the window went, and the game with it
    bool saved;   // the edited packs were written
};

// The close box asks as a start does: Save, Discard or Cancel, for either pack; Cancel
// keeps the window, and the game it runs.
TEST_F(startGameTest, closingTheWindowWithPackEditsAsksFirst) {
    const closeCase cases[] = {
        {"graphics edits, cancel", false, true, false, wxID_CANCEL, false, false},
        {"audio edits, discard", false, false, true, wxID_NO, true, false},
        {"both, save", false, true, true, wxID_YES, true, true},
        {"in a game, cancel: the game goes on", true, true, false, wxID_CANCEL, false, false},
        {"in a game, save", true, false, true, wxID_YES, true, true},
    };
    const std::string graphicsFile = folder.file("game/hires.txt"), audioFile = folder.file("game/audio.txt");
    answeringHook hook;
    hook.Register();
    for (const closeCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (!frame) openWindow();
        frame->graphicsPackModified = frame->audioPackModified = false;
        frame->romFilePicker->SetPath(fromBytes(romPath));
        send(frame->loadPackDataButton, wxEVT_BUTTON);
        std::filesystem::remove_all(folder.file("game"));
        hook.answers = {c.answer};
        hook.asked.clear();
        const auto edit = [&] {
            frame->graphicsPackModified = c.graphicsEdited;
            frame->audioPackModified = c.audioEdited;
        };
        bool gameWentOn = false;
        if (c.inGame) {
            resetVideo();
            video.actions[3] = [&] {
                atNextService([&] {
                    edit();
                    frame->Close();
                    gameWentOn = gGameSession && gGameSession->running;
                    if (gameWentOn) pressStartLater();
                });
            };
            pressStart();
            EXPECT_EQ(video.ended, 1);
        } else {
            edit();
            frame->Close();
        }
        processEvents(2);
        EXPECT_EQ(hook.asked.size(), 1u);
        EXPECT_EQ(!frame, c.closed);
        if (c.inGame) {
            EXPECT_EQ(gameWentOn, !c.closed);
        }
        EXPECT_EQ(std::filesystem::exists(graphicsFile), c.saved && c.graphicsEdited);
        EXPECT_EQ(std::filesystem::exists(audioFile), c.saved && c.audioEdited);
        if (frame) {
            EXPECT_EQ(frame->graphicsPackModified, c.graphicsEdited) << "a cancel keeps the edits";
            EXPECT_EQ(frame->audioPackModified, c.audioEdited);
        }
    }
}

}  // namespace
