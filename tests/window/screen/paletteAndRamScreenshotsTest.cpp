#include <filesystem>
#include <string>

#include "core/sysMemory.h"
#include "gui/fieldText.h"
#include "gui/paletteGrid.h"
#include "tests/window/paletteDialog.h"

namespace {

const std::string screenshots = MIRVO_BINARY_DIR "/screenshots";

// What the X server shows of the grid is its bitmap: every colour in its cell, and
// the frame on the cell a click selected.
TEST_F(paletteDialogTest, theGridOnTheScreenShowsThePaletteAndTheSelection) {
    std::filesystem::create_directories(screenshots);
    customize([&](paletteDialogImp& dialog) {
        processEvents(10);
        const wxSize size = dialog.gridPanel->GetClientSize();
        click(dialog, size.x * 9 / 16 + 4, size.y * 2 / 4 + 4);
        processEvents(10);
        const wxImage shown = screenImage(dialog.gridPanel->GetScreenRect());
        ASSERT_TRUE(shown.IsOk());
        ASSERT_EQ(shown.GetSize(), size);
        const double cw = size.x / 16.0, ch = size.y / 4.0;
        for (int n = 0; n < 64; ++n)
            EXPECT_EQ(pixel(shown, int((n % 16 + 0.5) * cw), int((n / 16 + 0.5) * ch)), colourOf(gVideo->palette[n]))
                << n;
        EXPECT_EQ(pixel(shown, 9 * size.x / 16, 2 * size.y / 4 + 2), *wxWHITE) << "no frame on entry 41";
        EXPECT_EQ(pixel(shown, 0, 2), colourOf(gVideo->palette[0])) << "entry 0 kept its frame";
        EXPECT_TRUE(saveScreenshot(&dialog, screenshots + "/palette-dialog.png"));
    });
}

// The RAM Viewer page after two refreshes, with a few bytes marked as changed.
TEST_F(mainWindowTest, theRamViewerPageShowsTheRefreshedGrid) {
    std::filesystem::create_directories(screenshots);
    uint8_t* ram = gSysMemory->ram;
    for (int a = 0; a < 2048; ++a) ram[a] = static_cast<uint8_t>(a < 0x200 ? a : 0);
    frame->refreshRamViewer();
    ram[0x03] = 0x7F;
    ram[0x12] = 0xC0;
    frame->refreshRamViewer();
    frame->notebook->SetSelection(frame->notebook->FindPage(frame->ramViewerPage));
    settle(frame);
    processEvents(10);
    EXPECT_EQ(toBytes(frame->ramList->GetItemText(0, 4)), "7f(3)");
    EXPECT_EQ(toBytes(frame->ramList->GetItemText(1, 3)), "c0(12)");
    EXPECT_TRUE(frame->ramList->IsShownOnScreen());
    EXPECT_TRUE(saveScreenshot(frame, screenshots + "/ram-viewer.png"));
}

}  // namespace
