#pragma once
#include <functional>

#include <wx/weakref.h>

#include "gui/paletteDialogImp.h"
#include "tests/window/mainWindow.h"
#include "video/video.h"

// "Customize palette" on the real main window; the dialog is driven from inside its
// modal loop and then closed as its close box does.
class paletteDialogTest : public mainWindowTest {
public:
    // The page's refresh fills the screen choice from the pack-editor data again.
    void SetUp() override {
        mainWindowTest::SetUp();
        frame->screenShotChoice->Append(staleEntry);
    }
    bool pageRefreshed() const { return frame->screenShotChoice->FindString(staleEntry) == wxNOT_FOUND; }

    // Returns once the button's handler has returned.
    void customize(std::function<void(paletteDialogImp&)> drive) {
        dialogSeen = nullptr;
        wxTheApp->CallAfter([this, drive] {
            paletteDialogImp* dialog = frame->paletteWindow;
            if (!dialog) {
                ADD_FAILURE() << "no palette dialog while it is shown";
                return;
            }
            dialogSeen = dialog;
            EXPECT_TRUE(dialog->IsModal());
            settle(dialog);
            drive(*dialog);
            dialog->Close();
        });
        send(frame->customizePaletteButton, wxEVT_BUTTON);
    }

    static void click(paletteDialogImp& dialog, int x, int y) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.m_x = x;
        event.m_y = y;
        event.SetEventObject(dialog.gridPanel);
        dialog.gridPanel->GetEventHandler()->ProcessEvent(event);
    }
    static wxColour colourOf(uint32_t entry) { return wxColour(entry >> 24, (entry >> 16) & 0xFF, (entry >> 8) & 0xFF); }
    static wxColour pixel(const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxWeakRef<paletteDialogImp> dialogSeen;
    static constexpr const char* staleEntry = "shown before the dialog";
};
