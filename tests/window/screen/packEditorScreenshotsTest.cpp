/*
 * Checks the graphics pack editor page as the X server shows it. The test writes a screen with
 * three sighted tiles and a 256x256 pack image, loads them, selects two tiles and chooses the
 * image. A simulated mouse click on the image panel must set the tile X and Y fields to the point
 * snapImageClick computes from the same offset. The frame is then saved as a screenshot, and three
 * panels are read back from the screen pixel by pixel to find the outline and preview colours.
 * SetUp creates the screenshot folder before any test saves into it.
 */
#include <wx/uiaction.h>

#include <filesystem>

#include "gui/packEditorDrawing.h"
#include "tests/window/packEditor.h"

namespace {

class packEditorScreenshots : public packEditorTest {
public:
    void SetUp() override {
        packEditorTest::SetUp();
        std::filesystem::create_directories(shots);
        settle(frame);
    }
    // Settles the graphics pack page and lets pending events run so its paint reaches the screen,
    // then writes the frame to shots/name.png; a failed save is an EXPECT, so later checks still
    // run.
    void saveShot(const std::string& name) {
        settle(frame->graphicsPackPage);
        processEvents(10);
        const std::string file = shots + "/" + name + ".png";
        EXPECT_TRUE(saveScreenshot(frame, file)) << file;
    }
    // How many pixels of a colour the X server shows of a panel.
    static int shownPixels(wxWindow* panel, const wxColour& colour) {
        // Counts exact colour matches over the panel's screen rectangle; zero means the colour
        // never appears there.
        const wxImage shown = screenImage(panel->GetScreenRect());
        int count = 0;
        for (int y = 0; y < shown.GetHeight(); ++y)
            for (int x = 0; x < shown.GetWidth(); ++x) count += colourAt(shown, x, y) == colour;
        return count;
    }

    const std::string shots = MIRVO_BINARY_DIR "/screenshots";
};

// The page as a person sees it: a screen with its selected tiles outlined, the tile
// enlarged, and an image with the tiles placed by a real click.
TEST_F(packEditorScreenshots, thePageShowsTheScreenTheOutlinesAndTheImage) {
    const std::string rom = writeGame("game", false);
    writeScreens("game", {{screenName(1),
                           "/",
                           {sightingLine(true, 20, 0x16, 0x27, 0x30, 64, 64), sightingLine(true, 21, 0x16, 0x27, 0x30, 72, 64),
                            sightingLine(true, 22, 0x02, 0x12, 0x21, 120, 100)},
                           {}}});
    writePack("game", {"<ver>2", "<img>hills.png"}, {{"hills.png", 256, 256, wxColour(40, 160, 60)}});
    loadPackData(rom);
    // One list entry per sighting line, so three.
    ASSERT_EQ(frame->tileList->GetCount(), 3u);
    selectEntries({0, 1});
    chooseImage(0);

    wxUIActionSimulator simulator;
    const wxRect panel = frame->imagePanel->GetScreenRect();
    // A third of the panel's width and height from its corner; the same offset is handed to
    // snapImageClick below, so both work from one point.
    simulator.MouseMove(panel.GetPosition() + wxPoint(panel.width / 3, panel.height / 3));
    processEvents();
    simulator.MouseClick();
    processEvents(10);
    wxPoint expected;
    // Given the panel's client size, the 256x256 image, 2 and the click offset, snapImageClick
    // fills expected with the position the click should have written into the fields.
    ASSERT_TRUE(snapImageClick(frame->imagePanel->GetClientSize(), wxSize(256, 256), 2,
                               wxPoint(panel.width / 3, panel.height / 3), expected));
    EXPECT_EQ(frame->tileXText->GetValue(), fieldNumberText(expected.x));
    EXPECT_EQ(frame->tileYText->GetValue(), fieldNumberText(expected.y));

    saveShot("packEditor-page");
    // The outline colour is looked for on both the screen shot and the image.
    const wxColour orange(255, 127, 0);
    EXPECT_GT(shownPixels(frame->screenShotPanel, orange), 0) << "no outline on the screen shot";
    EXPECT_GT(shownPixels(frame->imagePanel, orange), 0) << "no outline on the image";
    // 0x30 is a colour of both selected tiles' sighting lines, so the preview of either shows it.
    EXPECT_GT(shownPixels(frame->tilePreviewPanel, nesColour(0x30)), 0) << "no tile preview";
}

}  // namespace
