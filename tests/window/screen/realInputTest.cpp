/*
 * Sends real X pointer and keyboard input with wxUIActionSimulator and checks, through the
 * recording frame's ran and painted lists, which handlers it reached. Each click case shows its
 * page, clears ran, clicks the control's centre and compares the handlers that ran, in order.
 * Switching to the graphics pack page must then paint its three panels through their handlers.
 * Last, a Down key on a focused choice must move its selection and run exactly its handler.
 */
#include <set>

#include <wx/uiaction.h>

#include "tests/window/recordingFrame.h"

namespace {

// The pointer is moved and events processed before the button goes down, so the press lands on the
// control; the events processed after it let the handler run before the caller checks.
void clickCentre(wxUIActionSimulator& simulator, wxWindow* control) {
    const wxRect area = control->GetScreenRect();
    simulator.MouseMove(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
    processEvents();
    simulator.MouseClick();
    processEvents(10);
}

// The real path: X input through GTK to the handler, on a few kinds of control.
TEST_F(frameTest, clicksAndKeysOnRealControlsReachTheirHandlers) {
    // The frame's layout is settled first so the screen rectangles used for click positions are
    // final.
    ASSERT_TRUE(settleAtSize(frame, frame->GetSize()));
    wxUIActionSimulator simulator;
    struct click {
        wxWindow* page;
        wxWindow* control;
        std::vector<std::string> handlers;
    };
    const click clicks[] = {
        {frame->generalPage, frame->startGameButton, {"onStartGame"}},
        {frame->videoPage, frame->useGraphicsPackCheck, {"onUseGraphicsPack"}},
        {frame->videoPage, frame->size2xRadio, {"onSize2x"}},
        {frame->graphicsPackPage, frame->scale4xRadio, {"onPackScale"}},
        {frame->graphicsPackPage, frame->imagePanel, {"onImageClick"}},
        {frame->audioPackPage, frame->deleteRuleButton, {"onDeleteRule"}},
    };
    for (const click& c : clicks) {
        showPage(c.page);
        // Cleared per click so each comparison sees only that click's handlers.
        frame->ran.clear();
        clickCentre(simulator, c.control);
        EXPECT_EQ(frame->ran, c.handlers) << describe(c.control);
    }
    // The clicks' effects stay on the controls: the check box ends unchecked, 2x and 4x scale are
    // checked and 4x size is not.
    EXPECT_FALSE(frame->useGraphicsPackCheck->GetValue()) << "the click reached the check box itself";
    EXPECT_TRUE(frame->size2xRadio->GetValue());
    EXPECT_FALSE(frame->size4xRadio->GetValue());
    EXPECT_TRUE(frame->scale4xRadio->GetValue());

    // Showing a page exposes its panels, and the toolkit's paint reaches their handlers.
    showPage(frame->generalPage);
    // Cleared while another page is shown, so only paints caused by switching to the graphics pack
    // page are counted; the set ignores repeats and order.
    frame->painted.clear();
    showPage(frame->graphicsPackPage);
    processEvents(10);
    std::set<std::string> painted;
    for (const recordedPaint& p : frame->painted) painted.insert(p.handler);
    EXPECT_EQ(painted, (std::set<std::string>{"onImagePaint", "onScreenShotPaint", "onTilePreviewPaint"}));

    // A choice is driven from the keyboard: the next item becomes the selection.
    showPage(frame->inputPage);
    // Two items give Down a next item to move to; focus is given and processed before the key so
    // the key goes to this choice.
    frame->pad1UpChoice->Append("Up");
    frame->pad1UpChoice->Append("W");
    frame->pad1UpChoice->SetSelection(0);
    frame->pad1UpChoice->SetFocus();
    processEvents();
    frame->ran.clear();
    simulator.Char(WXK_DOWN);
    processEvents(10);
    EXPECT_EQ(frame->pad1UpChoice->GetSelection(), 1);
    EXPECT_EQ(frame->ran, std::vector<std::string>{"onPad1Up"});
}

}  // namespace
