#include <filesystem>

#include <wx/display.h>

#include "tests/window/batchMapPack.h"
#include "tests/window/recordingFrame.h"

namespace {

class batchMapScreen : public batchMapTest {
public:
    // What the X server shows at a point of a window.
    static wxColour onScreen(wxWindow* window, const wxPoint& point) {
        const wxImage shot = screenImage(wxRect(window->ClientToScreen(point), wxSize(1, 1)));
        if (!shot.IsOk()) return wxColour();
        return wxColour(shot.GetRed(0, 0), shot.GetGreen(0, 0), shot.GetBlue(0, 0));
    }
};

// The dialog as it opens: centred, at the size it asks for, every control inside it at
// its minimum size or more and over no other; both panels show their images with the
// chosen tiles outlined, and draw them again when the window system asks. Saved as a
// screenshot for a person to look at.
TEST_F(batchMapScreen, theDialogShowsBothImagesWithTheirTilesAndNoControlOverlapsAnother) {
    ASSERT_NO_FATAL_FAILURE(loadGame(false));
    setMappings(18, {{0, k1, 0, 0}});
    setMappings(19, {{0, k1, 16, 0}});
    setMappings(40, {{0, k1, 32, 32}});
    addSighting(18, k1, 8, 16);
    const int result = runDialog([&](batchMapImp& dialog) {
        settle(&dialog);
        EXPECT_EQ(dialog.GetSize(), wxSize(761, 537)) << "its controls need more than the size it asks for";
        const wxRect screen = wxDisplay(&dialog).GetGeometry();
        const wxRect placed = dialog.GetScreenRect();
        EXPECT_NEAR(placed.x + placed.width / 2, screen.width / 2, 1);
        EXPECT_NEAR(placed.y + placed.height / 2, screen.height / 2, 1);

        const wxRect inside(dialog.GetClientSize());
        std::vector<wxWindow*> children(dialog.GetChildren().begin(), dialog.GetChildren().end());
        for (size_t i = 0; i < children.size(); ++i) {
            const wxRect area = children[i]->GetRect();
            const wxSize least = children[i]->GetEffectiveMinSize();
            EXPECT_TRUE(inside.Contains(area)) << describe(children[i]);
            EXPECT_GE(area.width, least.x) << describe(children[i]);
            EXPECT_GE(area.height, least.y) << describe(children[i]);
            if (children[i]->IsKindOf(wxCLASSINFO(wxStaticText))) {
                EXPECT_GE(area.width, children[i]->GetBestSize().x) << describe(children[i]) << " is cut short";
            }
            for (size_t j = i + 1; j < children.size(); ++j)
                EXPECT_FALSE(area.Intersects(children[j]->GetRect()))
                    << describe(children[i]) << " and " << describe(children[j]);
        }

        // a.png (64x64, green) with tiles 18 at (0, 0) and 40 at (32, 32); b.png
        // (128x64, blue) with the tile the click picks at (32, 16).
        choose(dialog.sourceImageChoice, 0);
        choose(dialog.firstTileList, 0);
        choose(dialog.lastTileList, 1);
        choose(dialog.targetImageChoice, 1);
        const wxSize target = dialog.targetPanel->GetSize();
        const int shownWidth = 128 / 64 > target.x / target.y ? target.x : target.y * 2;
        clickAt(dialog.targetPanel, wxPoint(shownWidth * 37 / 128, shownWidth * 21 / 128));
        EXPECT_EQ(dialog.locationXText->GetValue(), "32");
        EXPECT_EQ(dialog.locationYText->GetValue(), "16");
        processEvents(10);

        const wxSize source = dialog.sourcePanel->GetSize();
        const int side = source.x < source.y ? source.x : source.y;
        const int tile40 = side / 2, tile40Side = side / 4;
        const int targetX = shownWidth * 32 / 128, targetY = shownWidth * 16 / 128;
        const auto checkPictures = [&] {
            EXPECT_EQ(onScreen(dialog.sourcePanel, wxPoint(0, 0)), *wxWHITE);
            EXPECT_EQ(onScreen(dialog.sourcePanel, wxPoint(1, 1)), *wxBLACK);
            EXPECT_EQ(onScreen(dialog.sourcePanel, wxPoint(tile40, tile40 + 2)), *wxWHITE);
            EXPECT_EQ(onScreen(dialog.sourcePanel, wxPoint(tile40 + tile40Side + 1, tile40 + 2)), *wxBLACK);
            EXPECT_EQ(onScreen(dialog.sourcePanel, wxPoint(side / 4, side - 2)), *wxGREEN);
            EXPECT_EQ(onScreen(dialog.targetPanel, wxPoint(targetX, targetY + 2)), *wxWHITE);
            EXPECT_EQ(onScreen(dialog.targetPanel, wxPoint(targetX + 1, targetY + 2)), *wxBLACK);
            EXPECT_EQ(onScreen(dialog.targetPanel, wxPoint(2, 2)), *wxBLUE);
        };
        checkPictures();

        const std::string shots = MIRVO_BINARY_DIR "/screenshots";
        std::filesystem::create_directories(shots);
        EXPECT_TRUE(saveScreenshot(&dialog, shots + "/batchMapping.png"));

        // An expose repaints the panels from their backing bitmaps.
        dialog.sourcePanel->Refresh();
        dialog.targetPanel->Refresh();
        processEvents(10);
        checkPictures();
        press(dialog.cancelButton);
    });
    EXPECT_EQ(result, 0);
}

// A long image name, as "Auto generate" gives its images, widens the dialog rather than
// push the choices over their neighbours; so does one picked in the dialog.
TEST_F(batchMapScreen, choicesWithLongNamesWidenTheDialog) {
    ASSERT_NO_FATAL_FAILURE(loadGame(false));
    const std::string longName = screenName + ".png";
    writeImage(packFolder + "/" + longName, wxSize(64, 64), *wxGREEN);
    gVideo->addPackImage(longName);
    writeImage(folder.file("other" + screenName + ".png"), wxSize(32, 32), *wxRED);
    runDialog([&](batchMapImp& dialog) {
        settle(&dialog);
        expectControlsWhole(&dialog, "the dialog as it opens");
        pick(dialog.targetFilePicker, folder.file("other" + screenName + ".png"));
        settle(&dialog);
        EXPECT_EQ(dialog.targetImageChoice->GetCount(), 5u);
        expectControlsWhole(&dialog, "the dialog after a longer name is picked");
        press(dialog.cancelButton);
    });
}

}  // namespace
