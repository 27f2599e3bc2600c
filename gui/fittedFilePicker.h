#pragma once
#include <wx/filepicker.h>

// A file picker whose file dialog opens no larger than the smallest work area of the
// screens leaves room for, with the window manager's title bar and borders: GTK opens
// its dialog at a size of its own (some 1100 x 820 at the usual font), which puts the
// title and the Open and Cancel buttons off a screen of 768 lines or fewer.
//
// Its button shows the name of the file picked, which GTK sets some time after the pick;
// the button then takes the width of the name, up to the limit of the choices, and
// sends pickerLabelChanged up to its window, which lays itself out again. A name beyond
// the limit is shown cut.
class fittedFilePicker : public wxFilePickerCtrl {
public:
    fittedFilePicker(wxWindow* parent, const wxString& message, const wxString& wildcard, long style);
    // The button's width for the name it shows now; true when that changed it.
    bool fitLabel();

protected:
    wxFileDirPickerWidgetBase* CreatePicker(wxWindow* parent, const wxString& path, const wxString& message,
                                            const wxString& wildcard) override;
};

wxDECLARE_EVENT(pickerLabelChanged, wxCommandEvent);

// The largest size of a file dialog in a work area, its title bar and borders left room.
wxSize fileDialogBound(const wxSize& workArea);
// The width and the height of the narrowest and the lowest work area of the screens.
wxSize smallestWorkArea();
