#include "gui/fittedFilePicker.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "gui/choiceSizing.h"

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

wxDEFINE_EVENT(pickerLabelChanged, wxCommandEvent);

namespace {

// What a window manager adds around a dialog: a title bar, and borders.
constexpr int frameWidth = 32;
constexpr int frameHeight = 64;

// The toolkit's own file button, whose dialog is bounded as it is made: GTK makes it
// once, with the button, and shows it on each click.
class fittedFileButton : public wxFilePickerWidget {
public:
    fittedFileButton(wxWindow* parent, const wxString& path, const wxString& message, const wxString& wildcard,
                     long style) {
        m_pickerStyle = style;
        Create(parent, wxID_ANY, wxGetTranslation(wxFilePickerWidgetLabel), path, message, wildcard,
               wxDefaultPosition, wxDefaultSize, style);
    }

    wxDialog* CreateDialog() override {
        wxDialog* dialog = wxFilePickerWidget::CreateDialog();
        if (dialog) boundDialog(dialog, fileDialogBound(smallestWorkArea()));
        return dialog;
    }

private:
#ifdef __WXGTK3__
    // The toolkit passes no size hints on to GTK's own file dialog: GTK gets them here,
    // and keeps the dialog within them at every showing.
    static void boundDialog(wxDialog* dialog, const wxSize& bound) {
        GdkGeometry geometry{};
        geometry.max_width = bound.x;
        geometry.max_height = bound.y;
        gtk_window_set_geometry_hints(GTK_WINDOW(dialog->GetHandle()), nullptr, &geometry, GDK_HINT_MAX_SIZE);
    }
#else
    static void boundDialog(wxDialog* dialog, const wxSize& bound) { dialog->SetMaxSize(bound); }
#endif
};

#ifdef __WXGTK3__
GtkWidget* firstLabelIn(GtkWidget* widget) {
    if (GTK_IS_LABEL(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child && !found; child = child->next) found = firstLabelIn(GTK_WIDGET(child->data));
    g_list_free(children);
    return found;
}

// GTK shows the name, and then the file's icon beside it, some time after the pick.
// Each time it lays the label out, the button is fitted anew, after GTK's layout has
// run: to a longer name, or to a shorter one, which gives its row back the room.
void onLabelAllocated(GtkWidget*, GdkRectangle*, gpointer picker) {
    auto* fitted = static_cast<fittedFilePicker*>(picker);
    fitted->CallAfter([fitted] {
        if (!fitted->fitLabel()) return;
        wxCommandEvent changed(pickerLabelChanged, fitted->GetId());
        changed.SetEventObject(fitted);
        fitted->ProcessWindowEvent(changed);
    });
}

// GTK's button names the file in a label of its own, with no signal of the button's.
void followLabel(fittedFilePicker* picker) {
    GtkWidget* label = firstLabelIn(picker->GetPickerCtrl()->GetHandle());
    if (!label) return;
    const gulong handler = g_signal_connect_after(label, "size-allocate", G_CALLBACK(onLabelAllocated), picker);
    picker->Bind(wxEVT_DESTROY, [label, handler, picker](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == picker) g_signal_handler_disconnect(label, handler);
        event.Skip();
    });
}
#else
void followLabel(fittedFilePicker*) {}
#endif

}  // namespace

fittedFilePicker::fittedFilePicker(wxWindow* parent, const wxString& message, const wxString& wildcard, long style) {
    Create(parent, wxID_ANY, wxEmptyString, message, wildcard, wxDefaultPosition, wxDefaultSize, style);
    followLabel(this);
}

wxFileDirPickerWidgetBase* fittedFilePicker::CreatePicker(wxWindow* parent, const wxString& path,
                                                          const wxString& message, const wxString& wildcard) {
    return new fittedFileButton(parent, path, message, wildcard, GetPickerStyle(GetWindowStyle()));
}

bool fittedFilePicker::fitLabel() {
    wxControl* button = GetPickerCtrl();
    const int least = button->GetMinSize().x, most = GetMaxSize().x;
    button->SetMinSize(wxDefaultSize);
    SetMaxSize(wxDefaultSize);
    button->InvalidateBestSize();
    // Beside a path field the button shows no name, and only the button is fitted.
    fitNameField(HasTextCtrl() ? static_cast<wxWindow*>(button) : this, button, button->GetBestSize());
    InvalidateBestSize();
    return button->GetMinSize().x != least || GetMaxSize().x != most;
}

wxSize fileDialogBound(const wxSize& workArea) {
    return wxSize(std::max(workArea.x - frameWidth, 1), std::max(workArea.y - frameHeight, 1));
}

wxSize smallestWorkArea() {
    wxSize smallest(wxDisplay().GetClientArea().GetSize());
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) smallest.DecTo(wxDisplay(i).GetClientArea().GetSize());
    return smallest;
}
