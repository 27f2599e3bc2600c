// The program on a machine without a usable sound device: it starts without sound.

#include <SDL_mixer.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/mainApp.h"
#include "audio/audio.h"
#include "core/cartridge.h"
#include "core/input.h"
#include "core/sysMemory.h"
#include "gui/fieldText.h"
#include "tests/window/mainWindow.h"
#include "video/video.h"

namespace {

constexpr const char* noSoundLine = "No sound device, games run silent: ";

// What the runs of a program folder logged.
std::string logText(const std::string& programFolder) {
    std::string all;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(programFolder + "/log", ec))
        all += readText(entry.path().string());
    return all;
}

// SDL's audio driver for a test, put back as it was.
class audioDriver {
public:
    explicit audioDriver(const char* name) {
        const char* before = std::getenv("SDL_AUDIODRIVER");
        previous = before ? before : "";
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~audioDriver() {
        if (previous.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    }

private:
    std::string previous;
};

// The start-up path: the main window shows, one log line says why there is no sound, and
// a game started from the window runs silent.
TEST(soundlessStart, theWindowShowsAndAGamePlaysSilent) {
    tempFolder folder;
    const std::string rom = folder.file("game.nes");
    writeFileBytes(rom, drawingBatteryGame().bytes());
    audioDriver driver("nonexistent");
    keepToolkitApp keep;
    auto* app = new mainApp(folder.path);
    keep.restore();
    ASSERT_TRUE(app->sdlOk);
    ASSERT_TRUE(gInput && gVideo && gAudio && gCartridge && gSysMemory && gConfig);
    const std::string log = logText(folder.path);
    EXPECT_EQ(log.find(noSoundLine), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    ASSERT_TRUE(app->CallOnInit());
    ASSERT_NE(gMainFrame, nullptr);
    EXPECT_TRUE(gMainFrame->IsShown());

    scriptedVideo video;
    sessionVideo* programVideo = gSessionLinks.video;
    gSessionLinks.video = &video;
    bool ranSilent = false;
    video.actions[30] = [&] {
        ranSilent = gGameSession && gGameSession->running && SDL_WasInit(SDL_INIT_VIDEO) &&
                    !SDL_WasInit(SDL_INIT_AUDIO) && !Mix_QuerySpec(nullptr, nullptr, nullptr);
        gGameSession->running = false;
    };
    gMainFrame->romFilePicker->SetPath(fromBytes(rom));
    wxCommandEvent press(wxEVT_BUTTON, gMainFrame->startGameButton->GetId());
    press.SetEventObject(gMainFrame->startGameButton);
    gMainFrame->startGameButton->GetEventHandler()->ProcessEvent(press);
    gSessionLinks.video = programVideo;
    EXPECT_EQ(video.begun, 1);
    EXPECT_EQ(video.frames, 30);
    EXPECT_TRUE(ranSilent);
    EXPECT_EQ(std::filesystem::file_size(folder.file("game.sav")), 8192u) << "the game ran";
    EXPECT_EQ(logText(folder.path), log) << "the game logged more";

    gMainFrame->Destroy();
    processEvents(2);
    app->OnExit();
    delete app;
    EXPECT_FALSE(gInput || gVideo || gAudio || gCartridge || gSysMemory || gConfig);
}

// The program itself, in a program folder of its own: it keeps running with its main
// window on the screen and logs why it is silent.
TEST(soundlessStart, theProgramShowsItsWindow) {
    tempFolder folder;
    std::string program = folder.file("mirvo");
    std::filesystem::copy_file(MIRVO_BINARY_DIR "/mirvo", program);
    audioDriver driver("nonexistent");
    // It is ended by a signal, which leaves nothing to check for leaks.
    std::vector<std::string> environment = {"ASAN_OPTIONS=detect_leaks=0"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) environment.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    bool shown = false, exited = false;
    int status = 0;
    // A loaded machine takes a minute or more to start it under the sanitizer.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!shown && !exited && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        exited = waitpid(pid, &status, WNOHANG) == pid;
        shown = !exited && showsWindowOf(pid);
    }
    if (!exited) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    EXPECT_FALSE(exited) << "it ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_TRUE(shown) << "no window of it on the screen";
    EXPECT_EQ(logText(folder.path).find(noSoundLine), 0u) << logText(folder.path);
}

}  // namespace
