#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/config.h"
#include "app/mainApp.h"
#include "audio/audio.h"
#include "core/cartridge.h"
#include "core/globals.h"
#include "core/input.h"
#include "gui/fraMirvoImp.h"
#include "tests/app/tempFolder.h"
#include "tests/window/toolkit.h"
#include "video/video.h"

namespace {

bool allOwnedObjectsExist() { return gInput && gVideo && gAudio && gCartridge && gSysMemory && gConfig; }
bool noOwnedObjectExists() { return !gInput && !gVideo && !gAudio && !gCartridge && !gSysMemory && !gConfig; }

// Runs under the shared X server of the test run, in the toolkit the tests share.
TEST(mainApp, startsShowsTheWindowAndWritesTheSettingsAtExit) {
    tempFolder folder;
    writeWholeFile(folder.path + "/mirvo.ini", "version:1\ninput:controller,1,0,44\nvideo:caprate,9\n");

    keepToolkitApp keep;
    auto* app = new mainApp(folder.path);
    keep.restore();
    ASSERT_TRUE(app->sdlOk) << SDL_GetError();
    ASSERT_TRUE(allOwnedObjectsExist());
    // The settings were read into objects that existed before config.
    EXPECT_EQ(gInput->bindings[8].scancode, 44);
    EXPECT_EQ(gVideo->captureRate, 9);

    ASSERT_TRUE(app->CallOnInit());
    ASSERT_NE(gMainFrame, nullptr);
    EXPECT_EQ(app->mainFrame, gMainFrame);
    EXPECT_TRUE(gMainFrame->IsShown());
    // The asked-for size, or what the pages need where GTK makes that larger.
    wxSize opening(700, 600);
    opening.IncTo(gMainFrame->GetMinSize());
    EXPECT_EQ(gMainFrame->GetSize(), opening);

    gInput->bindings[0].scancode = 99;  // a change made during the run
    gMainFrame->Destroy();
    processEvents(2);
    EXPECT_EQ(gMainFrame, nullptr);
    app->OnExit();
    delete app;  // as the toolkit does at exit

    EXPECT_TRUE(noOwnedObjectExists());
    std::string settings = readWholeFile(folder.path + "/mirvo.ini");
    EXPECT_NE(settings.find("input:controller,0,0,99\n"), std::string::npos);
    EXPECT_NE(settings.find("input:controller,1,0,44\n"), std::string::npos);
    EXPECT_NE(settings.find("video:caprate,9\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/log")) << "a run that logs nothing makes no log";
}

TEST(mainApp, withoutSdlNothingIsCreatedAndTheSettingsStayUntouched) {
    tempFolder folder;
    const std::string before = "version:1\ngamePath:/kept\n";
    writeWholeFile(folder.path + "/mirvo.ini", before);
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    {
        keepToolkitApp keep;
        mainApp app(folder.path);
        EXPECT_FALSE(app.sdlOk);
        EXPECT_TRUE(noOwnedObjectExists());
        EXPECT_FALSE(app.OnInit());
    }
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(readWholeFile(folder.path + "/mirvo.ini"), before);
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/log"));
}

}  // namespace
