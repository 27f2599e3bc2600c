/*
 * Opens the palette dialog on the real main window and checks its layout, its cell selection by
 * mouse, single-entry edits through the colour picker, and whole-palette import from a file. Each
 * test hands customize a lambda that runs inside the dialog's modal loop, changes or inspects the
 * dialog and returns, after which the dialog is closed. Assertions made after customize returns
 * check what closing left behind: the page refresh, the pack's modified flag, the cleared
 * paletteWindow pointer and, through the weak reference, the destroyed dialog.
 */
#include <string>
#include <vector>

#include "gui/paletteGrid.h"
#include "tests/window/paletteDialog.h"
#include "tests/window/recordingFrame.h"

namespace {

// Every control lies inside its parent, at no less than its minimum, over no other.
void expectLaidOut(wxWindow* parent) {
    // Checks children in the dialog's client coordinates, so a child placed by the sizer at a
    // negative offset, or past the right or bottom edge, fails here.
    const wxRect inside(parent->GetClientSize());
    std::vector<wxWindow*> children(parent->GetChildren().begin(), parent->GetChildren().end());
    for (size_t i = 0; i < children.size(); ++i) {
        const wxRect area = children[i]->GetRect();
        EXPECT_TRUE(inside.Contains(area)) << describe(children[i]);
        EXPECT_GE(area.width, children[i]->GetEffectiveMinSize().x) << describe(children[i]);
        EXPECT_GE(area.height, children[i]->GetEffectiveMinSize().y) << describe(children[i]);
        for (size_t j = i + 1; j < children.size(); ++j)
            EXPECT_FALSE(area.Intersects(children[j]->GetRect())) << describe(children[i]) << " and "
                                                                  << describe(children[j]);
    }
}

TEST_F(paletteDialogTest, closingWithoutAChangeRefreshesThePageAndLeavesThePackUnmodified) {
    bool laidOut = false;
    customize([&](paletteDialogImp& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Customize palette");
        EXPECT_EQ(dialog.GetName(), "dialog");
        EXPECT_EQ(dialog.GetParent(), nullptr);
        EXPECT_GE(dialog.GetSize().x, 641);
        EXPECT_GE(dialog.GetSize().y, 351);
        EXPECT_EQ(dialog.selectedColumn, 0);
        EXPECT_EQ(dialog.selectedRow, 0);
        EXPECT_EQ(dialog.colourPicker->GetColour(), colourOf(gVideo->palette[0])) << "the picker shows entry 0";
        EXPECT_FALSE(dialog.paletteFilePicker->HasFlag(wxFLP_CHANGE_DIR)) << "a pick would move the working folder";
        EXPECT_GE(dialog.gridPanel->GetSize().x, 128);
        EXPECT_GE(dialog.gridPanel->GetSize().y, 32);
        expectLaidOut(&dialog);
        expectLaidOut(dialog.controlsPanel);
        laidOut = true;
    });
    // Shows that the lambda ran inside the modal loop; without it, a dialog that never opened
    // would pass every check in the lambda vacuously.
    EXPECT_TRUE(laidOut);
    EXPECT_TRUE(pageRefreshed()) << "the close box's result is not 0";
    EXPECT_FALSE(frame->graphicsPackModified);
    EXPECT_EQ(frame->paletteWindow, nullptr);
    // Destruction is deferred, so the pending events must run before the weak reference clears.
    processEvents(2);
    EXPECT_FALSE(dialogSeen) << "the dialog was not destroyed";
}

// The dialog has no button; Escape ends it as its close box does, and the page is
// refreshed for that result.
TEST_F(paletteDialogTest, escapeClosesTheDialogAsItsCloseBoxDoes) {
    int result = 0;
    customize([&](paletteDialogImp& dialog) {
        dialog.gridPanel->SetFocus();
        pressEscape(dialog.gridPanel);
        EXPECT_FALSE(dialog.IsModal()) << "Escape left the dialog open";
        // Read inside the lambda, while the dialog still exists, because the caller's Close runs
        // right after this returns.
        result = dialog.GetReturnCode();
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(pageRefreshed());
    EXPECT_EQ(frame->paletteWindow, nullptr);
}

struct gridClick {
    const char* what;
    double x, y;  // in cells
    int column, row;
};

TEST_F(paletteDialogTest, clicksSelectCellsThePickerSetsOneAndAFileSetsThemAll) {
    const std::string paletteFile = folder.file("imported.dat");
    std::vector<uint8_t> bytes(192);
    for (int i = 0; i < 192; ++i) bytes[i] = static_cast<uint8_t>(i * 5 + 3);
    writeFileBytes(paletteFile, bytes);

    customize([&](paletteDialogImp& dialog) {
        const wxSize size = dialog.gridPanel->GetClientSize();
        ASSERT_TRUE(dialog.gridBitmap.IsOk());
        EXPECT_EQ(dialog.gridBitmap.GetSize(), size);
        // Cell width and height: the grid is 16 columns by 4 rows, so a point at x, y falls in
        // column x / cw and row y / ch.
        const double cw = size.x / 16.0, ch = size.y / 4.0;
        const gridClick clicks[] = {
            {"top right corner", size.x - 1.0, 0, 15, 0},
            {"lower half of the third row", 3.5 * cw, 2.8 * ch, 3, 2},
            {"middle of column 6, row 1", 6.5 * cw, 1.5 * ch, 6, 1},
            {"far right and bottom edges", double(size.x), double(size.y), 15, 3},
            {"beyond them", size.x + 40.0, size.y + 40.0, 15, 3},
            {"top left corner", 0, 0, 0, 0},
        };
        // Each click must move the selection, load that entry into the picker and frame the cell;
        // for example, 6.5 cw, 1.5 ch selects column 6, row 1, which is entry 1 * 16 + 6 = 22.
        for (const gridClick& c : clicks) {
            click(dialog, int(c.x), int(c.y));
            EXPECT_EQ(dialog.selectedColumn, c.column) << c.what;
            EXPECT_EQ(dialog.selectedRow, c.row) << c.what;
            EXPECT_EQ(dialog.colourPicker->GetColour(), colourOf(gVideo->palette[c.row * 16 + c.column])) << c.what;
            // The frame's top left pixel, in the bitmap the panel shows.
            const wxImage shown = dialog.gridBitmap.ConvertToImage();
            // Column 15 of a 640-wide grid starts at x = 15 * 640 / 16 = 600, the same integer
            // division the dialog is expected to use to place the frame.
            EXPECT_EQ(pixel(shown, c.column * size.x / 16, c.row * size.y / 4), *wxWHITE) << c.what;
        }

        click(dialog, int(6.5 * cw), int(1.5 * ch));
        dialog.colourPicker->SetColour(wxColour(255, 0, 0));
        wxColourPickerEvent picked(dialog.colourPicker, dialog.colourPicker->GetId(), wxColour(255, 0, 0));
        dialog.colourPicker->GetEventHandler()->ProcessEvent(picked);
        // Entry 22 is the cell clicked just above; colourOf reads this value back as red 255,
        // green 0, blue 0.
        EXPECT_EQ(gVideo->palette[22], 0xFF0000FFu);
        EXPECT_EQ(pixel(dialog.gridBitmap.ConvertToImage(), int(6.5 * cw), int(1.5 * ch)), wxColour(255, 0, 0));

        dialog.paletteFilePicker->SetPath(paletteFile);
        wxFileDirPickerEvent chosen(wxEVT_FILEPICKER_CHANGED, dialog.paletteFilePicker,
                                    dialog.paletteFilePicker->GetId(), paletteFile);
        dialog.paletteFilePicker->GetEventHandler()->ProcessEvent(chosen);
        const wxImage shown = dialog.gridBitmap.ConvertToImage();
        // 192 bytes hold 64 RGB triples, one per cell; entry 0 is 3, 8, 13 from i * 5 + 3, and the
        // checks sample each cell's centre, away from any frame.
        for (int n = 0; n < 64; ++n) {
            const wxColour colour(bytes[3 * n], bytes[3 * n + 1], bytes[3 * n + 2]);
            EXPECT_EQ(gVideo->palette[n], paletteEntry(colour.Red(), colour.Green(), colour.Blue())) << n;
            EXPECT_EQ(pixel(shown, int((n % 16 + 0.5) * cw), int((n / 16 + 0.5) * ch)), colour) << n;
        }
        EXPECT_EQ(dialog.colourPicker->GetColour(), wxColour(255, 0, 0)) << "the import changed the picker";

        // Squeezed below 32 x 8 the cells have no room for a frame; drawing and
        // clicking there go without a fault.
        for (const wxSize& tiny : {wxSize(20, 6), wxSize(15, 3)}) {
            dialog.gridPanel->SetSize(tiny);
            ASSERT_EQ(dialog.gridPanel->GetClientSize(), tiny);
            dialog.drawGrid();
            ASSERT_TRUE(dialog.gridBitmap.IsOk());
            EXPECT_EQ(dialog.gridBitmap.GetSize(), tiny);
            // A click at the full width and height lands past the last cell and still selects
            // column 15, row 3.
            click(dialog, tiny.x, tiny.y);
            EXPECT_EQ(dialog.selectedColumn, 15);
            EXPECT_EQ(dialog.selectedRow, 3);
            processEvents(2);
        }
    });
    EXPECT_TRUE(pageRefreshed());
    // Set by the picker edit and the import made above, not by simply opening and closing the
    // dialog.
    EXPECT_TRUE(frame->graphicsPackModified) << "the palette is part of the pack";
    EXPECT_EQ(frame->paletteWindow, nullptr);
}

}  // namespace
