/*
 * Opens each file picker's dialog the way its button does, on whatever X screen the run uses. It
 * checks that the dialog, its location bar and its Open and Cancel buttons lie inside the work
 * area and leave room for a title bar. Each check runs from a queued call so that it also works
 * when the button blocks in a modal loop. The check saves a screenshot of the whole display,
 * answers Cancel, and the caller then waits for the dialog to unmap.
 */
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <wx/display.h>

#include "gui/paletteDialogImp.h"
#include "tests/window/batchMapPack.h"

namespace {

// Room a window manager takes above a dialog for its title bar.
constexpr int titleBar = 40;

// Every file picker's dialog, opened as its button opens it, on the screen this test
// runs on: the build runs it under X servers of 1366x768, 1366x700 and 1280x720 too.
class filePickerFit : public batchMapTest {
public:
    void SetUp() override {
        batchMapTest::SetUp();
        std::filesystem::create_directories(shots);
        // The variable is optional; when it is unset, any screen size is accepted and is only used
        // to name the screenshots.
        const char* asked = std::getenv("MIRVO_TEST_SCREEN");
        const wxRect screen = wxDisplay().GetGeometry();
        screenName = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        if (asked) {
            ASSERT_EQ(screenName, asked) << "the X server is not the one asked for";
        }
    }

    // Presses the picker's button, checks its dialog as it shows and closes it again.
    // GTK's own file button shows its dialog and returns; the toolkit's button beside a
    // path field runs the dialog modally, so the check runs from the dialog's loop.
    void checkPicker(wxFilePickerCtrl* picker, const std::string& name) {
        SCOPED_TRACE(name);
        GtkWidget* handle = picker->GetPickerCtrl()->GetHandle();
        // The picker's handle is either the button itself or a container holding it; only the
        // first button child is taken.
        GtkWidget* button = GTK_IS_BUTTON(handle) ? handle : nullptr;
        GList* children = GTK_IS_CONTAINER(handle) ? gtk_container_get_children(GTK_CONTAINER(handle)) : nullptr;
        for (GList* child = children; child && !button; child = child->next)
            if (GTK_IS_BUTTON(child->data)) button = GTK_WIDGET(child->data);
        g_list_free(children);
        ASSERT_NE(button, nullptr) << "no button in the picker";
        bool checked = false;
        // The check is queued before the click, so it runs inside the dialog's modal loop if the
        // click blocks, and in the processing rounds below if it does not.
        wxTheApp->CallAfter([&] {
            checkShownDialog(picker, name);
            checked = true;
        });
        gtk_button_clicked(GTK_BUTTON(button));
        // This allows up to 300 single rounds for the check to run and then up to 300 more for the
        // cancelled dialog to unmap.
        for (int round = 0; round < 300 && !checked; ++round) processEvents(1);
        EXPECT_TRUE(checked);
        for (int round = 0; round < 300 && shownFileDialog(); ++round) processEvents(1);
        EXPECT_EQ(shownFileDialog(), nullptr) << "the dialog stayed open";
    }

    void checkShownDialog(wxWindow* picker, const std::string& name) {
        GtkWidget* dialog = nullptr;
        // The dialog may map a few rounds after the click, so this polls for up to 300 rounds.
        for (int round = 0; round < 300 && !dialog; ++round) {
            processEvents(1);
            dialog = shownFileDialog();
        }
        ASSERT_NE(dialog, nullptr) << "no file dialog came up";
        // The extra rounds let the dialog finish its layout before sizes are read.
        processEvents(20);

        const wxRect work = wxDisplay(picker).GetClientArea();
        const wxRect shown = rootRect(dialog, dialog);
        EXPECT_TRUE(work.Contains(shown)) << describe(shown) << " leaves the work area " << describe(work);
        // For example, on a 700-pixel-high work area the dialog may be at most 660 pixels high.
        EXPECT_LE(shown.height + titleBar, work.height) << "no room for a title bar above " << describe(shown);
        const struct {
            const char* what;
            GtkWidget* widget;
        } parts[] = {
            {"the location bar", findByType(dialog, "GtkPathBar")},
            {"Open", gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT)},
            {"Cancel", gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL)},
        };
        for (const auto& part : parts) {
            EXPECT_NE(part.widget, nullptr) << part.what;
            if (!part.widget) continue;
            EXPECT_TRUE(gtk_widget_is_drawable(part.widget)) << part.what << " is not shown";
            const wxRect at = rootRect(part.widget, dialog);
            EXPECT_TRUE(work.Contains(at)) << part.what << " at " << describe(at) << " is off the screen";
        }
        const wxImage screen = screenImage(wxDisplay(picker).GetGeometry());
        EXPECT_TRUE(screen.IsOk() && screen.SaveFile(shots + "/picker-" + screenName + "-" + name + ".png"));
        // Cancel closes the dialog, and checkPicker waits for it to unmap.
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }

    // This returns the last mapped file chooser in the toplevel list, or nullptr when none is
    // shown.
    static GtkWidget* shownFileDialog() {
        GtkWidget* shown = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                shown = GTK_WIDGET(w->data);
        g_list_free(windows);
        return shown;
    }
    // This searches depth first and returns the first widget whose type name matches exactly.
    static GtkWidget* findByType(GtkWidget* widget, const char* type) {
        if (std::string(G_OBJECT_TYPE_NAME(widget)) == type) return widget;
        if (!GTK_IS_CONTAINER(widget)) return nullptr;
        GtkWidget* found = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && !found; child = child->next)
            found = findByType(GTK_WIDGET(child->data), type);
        g_list_free(children);
        return found;
    }
    // Where the X server shows a widget of the dialog.
    static wxRect rootRect(GtkWidget* widget, GtkWidget* dialog) {
        // The widget's corner is translated into dialog coordinates and added to the dialog's
        // origin on the root window; for example, (10,500) in a dialog at (200,34) gives
        // (210,534).
        int x = 0, y = 0, originX = 0, originY = 0;
        gtk_widget_translate_coordinates(widget, dialog, 0, 0, &x, &y);
        gdk_window_get_origin(gtk_widget_get_window(dialog), &originX, &originY);
        return wxRect(originX + x, originY + y, gtk_widget_get_allocated_width(widget),
                      gtk_widget_get_allocated_height(widget));
    }
    static std::string describe(const wxRect& r) {
        return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
               std::to_string(r.y);
    }

    const std::string shots = MIRVO_BINARY_DIR "/screenshots";
    std::string screenName;
};

TEST_F(filePickerFit, everyFileDialogOpensWithinTheWorkArea) {
    ASSERT_NO_FATAL_FAILURE(loadGame(false));
    // The hook answers every other dialog at once: the ROM picker's is one.
    hook.Unregister();
    checkPicker(frame->romFilePicker, "rom");
    checkPicker(frame->imageFilePicker, "image");
    checkPicker(frame->audioFilePicker, "audio");
    hook.Register();
    runDialog([&](batchMapImp& dialog) {
        checkPicker(dialog.targetFilePicker, "batchTarget");
        press(dialog.cancelButton);
    });
    bool paletteShown = false;
    // The call runs once the palette button's event starts its loop; if no palette window exists
    // then, nothing is checked and paletteShown stays false.
    wxTheApp->CallAfter([&] {
        paletteDialogImp* dialog = frame->paletteWindow;
        if (!dialog) return;
        paletteShown = true;
        settle(dialog);
        checkPicker(dialog->paletteFilePicker, "palette");
        dialog->Close();
    });
    hook.Unregister();
    send(frame->customizePaletteButton, wxEVT_BUTTON);
    hook.Register();
    EXPECT_TRUE(paletteShown);
}

}  // namespace
