#include <algorithm>
#include <filesystem>

#include <wx/display.h>

#include "tests/window/recordingFrame.h"

namespace {

// At the minimum, at the asked-for size and larger, on every page: each control
// lies wholly inside its page, has at least its minimum size and overlaps no other.
// Each page is also saved as a screenshot for a person to look at.
TEST_F(frameTest, everyPageIsUsableAtTheMinimumAndLarger) {
    const std::string folder = MIRVO_BINARY_DIR "/screenshots";
    std::filesystem::create_directories(folder);
    const wxSize minimum = frame->GetMinSize();
    const wxSize screen = wxDisplay(frame).GetGeometry().GetSize();
    std::vector<wxSize> done;
    for (const wxSize& asked : {minimum, wxSize(700, 600), minimum + wxSize(200, 150)}) {
        // A size below the minimum gives the minimum.
        const wxSize size = larger(asked, minimum);
        if (std::find(done.begin(), done.end(), size) != done.end()) continue;
        done.push_back(size);
        ASSERT_LE(size.x, screen.x);
        ASSERT_LE(size.y, screen.y);
        resizeFrame(asked);
        for (size_t index = 0; index < frame->notebook->GetPageCount(); ++index) {
            wxWindow* page = frame->notebook->GetPage(index);
            showPage(page);
            settle(page);
            const wxString title = frame->notebook->GetPageText(index);
            expectControlsWhole(page, title.utf8_string() + " at " + std::to_string(size.x) + "x" + std::to_string(size.y));
            processEvents(10);
            wxString name = title;
            name.Replace(" ", "");
            const std::string file = folder + "/" + std::to_string(size.x) + "x" + std::to_string(size.y) + "-" +
                                     std::to_string(index + 1) + name.utf8_string() + ".png";
            EXPECT_TRUE(saveScreenshot(frame, file)) << file;
        }
    }
}

}  // namespace
