#include <wx/evtloop.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/config.h"
#include "core/cartridge.h"
#include "core/gameSession.h"
#include "core/saveFailures.h"
#include "gui/fieldText.h"
#include "gui/gameMessages.h"
#include "tests/window/mainWindow.h"

namespace {

// "Start game" with the session as it is, its game window replaced by a script; what
// the main window says once the press is over.
class gameMessagesTest : public mainWindowTest {
public:
    void SetUp() override {
        mainWindowTest::SetUp();
        takeSaveFailures();
        gSessionLinks.video = &video;
        std::filesystem::create_directory(gameFolder);
        writeFileBytes(romPath, drawingBatteryGame().bytes());
    }
    void TearDown() override {
        gSessionLinks.video = nullptr;
        mainWindowTest::TearDown();
    }

    // As a click does: a running event loop dispatches it, so the whole game runs
    // inside this call; it ends at frame 6, the script may add actions before.
    void pressStart(const std::string& path, const std::function<void(scriptedVideo&)>& script = {}) {
        frame->romFilePicker->SetPath(fromBytes(path));
        video = scriptedVideo();
        video.actions[6] = [] { gGameSession->running = false; };
        if (script) script(video);
        wxGUIEventLoop loop;
        frame->CallAfter([this, &loop] {
            send(frame->startGameButton, wxEVT_BUTTON);
            loop.Exit();
        });
        loop.Run();
        processEvents();
    }
    // The message the window shows, empty when it shows none.
    std::string shown() {
        const gameMessageBar* bar = findGameMessageBar(*frame);
        if (!bar || !bar->IsShown()) return "";
        EXPECT_TRUE(bar->IsShownOnScreen());
        EXPECT_TRUE(frame->GetClientRect().Contains(bar->GetRect())) << "the bar lies inside the window";
        return bar->message;
    }
    std::vector<std::string> logLines() const {
        std::istringstream in(readText(gConfig->logFile));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The log cannot be written: a file where its folder would be.
    void blockLog() { writeFileBytes(folder.file("log"), {'x'}); }

    scriptedVideo video;
    const std::string gameFolder = folder.file("games");
    const std::string romPath = gameFolder + "/game.nes";
    const std::string batteryPath = gameFolder + "/game.sav";
    const std::string statePath = gameFolder + "/game.sta";
};

struct loadCase {
    const char* what;
    const char* file;
    std::vector<uint8_t> bytes;  // none: the file is not made
    bool logWritable;
    std::string reason;
};

inesBuilder nes2Mapper256() {
    inesBuilder image(1, 1, 0x00, 0x08);
    image.header[8] = 0x01;
    return image;
}

// A ROM that does not load starts no game; the window says why, and so does the log
// when it can be written.
TEST_F(gameMessagesTest, aRomThatDoesNotLoadIsToldInTheWindowAndTheLog) {
    const loadCase cases[] = {
        {"a text file", "notes.txt", {'h', 'i', '\n'}, true, "not an iNES file"},
        {"mapper 5", "mapper5.nes", inesBuilder::forMapper(5, 1, 1).bytes(), true, "unsupported mapper 5"},
        {"NES 2.0 mapper 256", "mapper256.nes", nes2Mapper256().bytes(), true, "unsupported mapper 256"},
        {"a missing file", "missing.nes", {}, true, "cannot be read: No such file or directory"},
        {"a text file, the log unwritable", "notes.txt", {'h', 'i', '\n'}, false, "not an iNES file"},
    };
    for (const loadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder.file("log"));
        if (!c.logWritable) blockLog();
        const std::string path = gameFolder + "/" + c.file;
        if (!c.bytes.empty()) writeFileBytes(path, c.bytes);
        pressStart(path);
        EXPECT_EQ(video.begun, 0);
        // The bar names the file, the log the whole path.
        EXPECT_EQ(shown(), std::string("Game not started: ") + c.file + ": " + c.reason);
        if (c.logWritable) {
            const std::vector<std::string> lines = logLines();
            EXPECT_EQ(lines.back(), "Game not started: " + path + ": " + c.reason);
        } else {
            EXPECT_FALSE(std::filesystem::is_directory(folder.file("log")));
        }
    }
}

// The battery file and the state cannot be written: nothing is said during the game,
// the window says it once the game has ended, the log has a line for every failed
// write; with the log unwritable the window still says it.
TEST_F(gameMessagesTest, savesThatFailedAreToldOnceTheGameHasEnded) {
    std::filesystem::create_directory(batteryPath);
    std::filesystem::create_directory(statePath);
    for (bool logWritable : {true, false}) {
        SCOPED_TRACE(logWritable ? "log written" : "log unwritable");
        std::filesystem::remove_all(folder.file("log"));
        if (!logWritable) blockLog();
        std::string shownDuringGame = "none asked";
        pressStart(romPath, [&](scriptedVideo& game) {
            game.actions[2] = [] { gGameSession->saveRequest = true; };
            game.actions[4] = [&] { shownDuringGame = shown(); };
        });
        EXPECT_EQ(video.begun, 1);
        EXPECT_EQ(shownDuringGame, "");
        EXPECT_EQ(shown(), "Battery save not written: game.sav: Is a directory\n"
                           "Save state not written: game.sta: Is a directory");
        if (logWritable) {
            EXPECT_EQ(logLines(), (std::vector<std::string>{"Cannot write " + statePath + ": Is a directory",
                                                            "Cannot write " + batteryPath + ": Is a directory"}));
        } else {
            EXPECT_FALSE(std::filesystem::is_directory(folder.file("log")));
        }
    }
}

// The next start takes the last message away; a game whose saves were written says
// nothing.
TEST_F(gameMessagesTest, aNewStartClearsTheMessageAndAGoodGameSaysNothing) {
    pressStart(gameFolder + "/missing.nes");
    ASSERT_NE(shown(), "");
    pressStart(romPath);
    EXPECT_EQ(video.begun, 1);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(std::filesystem::file_size(batteryPath), 8192u);
}

}  // namespace
