#include <filesystem>

#include "tests/window/mainWindow.h"
#include "video/video.h"

namespace {

// The four settings pages as the program shows them, and the two lists the window
// prepares for the later pages, saved for a person to look at.
TEST_F(mainWindowTest, theSettingsPagesShowTheSettingsOnScreen) {
    gVideo->screenSizeMode = 3;
    gVideo->customWidth = 640;
    gVideo->customHeight = 480;
    gVideo->recordMode = 1;
    frame->showVideoSettings();
    EXPECT_EQ(frame->pad1AChoice->GetStringSelection(), "Z");
    EXPECT_EQ(frame->endGameKeyChoice->GetStringSelection(), "Escape");
    EXPECT_EQ(frame->pad2AChoice->GetSelection(), wxNOT_FOUND) << "pad 2 is unbound";

    const std::string shots = MIRVO_BINARY_DIR "/screenshots";
    std::filesystem::create_directories(shots);
    settle(frame);
    wxWindow* const pages[] = {frame->generalPage, frame->inputPage, frame->videoPage, frame->audioPage,
                               frame->audioPackPage, frame->ramViewerPage};
    for (wxWindow* page : pages) {
        frame->notebook->SetSelection(frame->notebook->FindPage(page));
        settle(page);
        processEvents(10);
        wxString name = frame->notebook->GetPageText(frame->notebook->FindPage(page));
        name.Replace(" ", "");
        const std::string file = shots + "/mainWindow-" + name.utf8_string() + ".png";
        EXPECT_TRUE(saveScreenshot(frame, file)) << file;
    }
}

}  // namespace
