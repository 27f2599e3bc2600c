/*
 * Checks the frame's size and layout. It opens centred on its display at the asked size or its
 * minimum, every notebook page fits within that minimum, and it cannot shrink below it. The audio
 * page's box keeps 5 pixel margins at any height. layoutMinimum counts the items' own minimums
 * rather than the sizer's stretch ratios.
 */
#include <wx/display.h>

#include "gui/layoutMinimum.h"
#include "tests/window/recordingFrame.h"

namespace {

TEST_F(frameTest, opensCentredAtTheAskedSizeOrAtTheMinimumItsPagesNeed) {
    const wxSize minimum = frame->GetMinSize();
    const wxSize opening = larger(wxSize(700, 600), minimum);
    ASSERT_TRUE(settleAtSize(frame, opening));
    const wxRect screen = wxDisplay(frame).GetGeometry();
    // Half the opening size added to the frame's top-left gives its centre, which may lie one
    // pixel off half the display's size.
    const wxPoint centre = frame->GetScreenRect().GetPosition() + wxPoint(opening.x / 2, opening.y / 2);
    EXPECT_NEAR(centre.x, screen.width / 2, 1);
    EXPECT_NEAR(centre.y, screen.height / 2, 1);

    // Every page fits in the minimum, and the frame cannot be made smaller.
    for (size_t page = 0; page < frame->notebook->GetPageCount(); ++page) {
        const wxSize needed = layoutMinimum(frame->notebook->GetPage(page)->GetSizer());
        EXPECT_GE(frame->notebook->GetPage(page)->GetClientSize().x, needed.x) << page;
        EXPECT_GE(frame->notebook->GetPage(page)->GetClientSize().y, needed.y) << page;
    }
    resizeFrame(wxSize(400, 300));
    EXPECT_EQ(frame->GetSize(), minimum);
}

TEST_F(frameTest, theUseAudioPackBoxSitsAtTheBottomOfItsPageAtAnyHeight) {
    showPage(frame->audioPage);
    const wxSize minimum = frame->GetMinSize();
    for (int extra : {0, 150}) {
        resizeFrame(minimum + wxSize(0, extra));
        settle(frame->audioPage);
        const wxRect box = frame->useAudioPackCheck->GetRect();
        // GetBottom is the box's last row, so +1 gives its lower edge, and the page must end 5
        // pixels below it.
        EXPECT_EQ(box.GetBottom() + 1 + 5, frame->audioPage->GetClientSize().y)
            << "window height " << minimum.y + extra;
        EXPECT_EQ(box.x, 5);
    }
}

// An item of stretch 1 beside a spacer of stretch 2 needs only its own height; the
// sizer's own minimum keeps the 1:2 ratio and asks for three times as much.
TEST(layoutMinimum, countsWhatTheItemsNeedNotTheirStretchRatios) {
    auto* window = new wxFrame(nullptr, wxID_ANY, wxEmptyString);
    auto* panel = new wxPanel(window);
    auto* tall = new wxPanel(panel);
    tall->SetMinSize(wxSize(100, 40));
    auto* small = new wxPanel(panel);
    small->SetMinSize(wxSize(30, 20));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(tall, 1, wxEXPAND);
    column->AddStretchSpacer(2);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(small, 0, wxALL, 5);
    column->Add(row, 0, wxEXPAND);
    panel->SetSizer(column);

    // The sizer gives the stretch-2 spacer twice tall's 40, so it asks for 40+80 plus the row's
    // 20+5+5.
    EXPECT_EQ(column->GetMinSize(), wxSize(100, 3 * 40 + 30));
    const wxSize needed = layoutMinimum(column);
    EXPECT_EQ(needed, wxSize(100, 40 + 30));
    panel->SetSize(needed);
    panel->Layout();
    EXPECT_EQ(tall->GetRect(), wxRect(0, 0, 100, 40));
    // Laid out at 70 high, tall keeps its 40 and the row starts at y 40, with small 5 pixels in.
    EXPECT_EQ(small->GetRect(), wxRect(5, 45, 30, 20));
    window->Destroy();
}

}  // namespace
