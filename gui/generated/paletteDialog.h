#pragma once
#include <wx/clrpicker.h>
#include <wx/dialog.h>
#include <wx/filepicker.h>
#include <wx/panel.h>
#include <wx/stattext.h>

// The palette dialog: the grid panel and the row of controls below it, and their
// event connections. Each connected event goes to a virtual handler that lets the
// event pass on; the dialog's own class overrides them.
class paletteDialog : public wxDialog {
public:
    // A dialog without a parent window. It opens at the given size, or at the size its
    // controls need when that is larger.
    paletteDialog(const wxString& title, const wxSize& size);
    ~paletteDialog() override;

    wxPanel* gridPanel;
    wxPanel* controlsPanel;
    wxStaticText* colourLabel;
    wxColourPickerCtrl* colourPicker;
    wxStaticText* importLabel;
    wxFilePickerCtrl* paletteFilePicker;

protected:
    virtual void onGridClick(wxMouseEvent& event) { event.Skip(); }
    virtual void onGridPaint(wxPaintEvent& event) { event.Skip(); }
    virtual void onColourChanged(wxColourPickerEvent& event) { event.Skip(); }
    virtual void onPaletteFile(wxFileDirPickerEvent& event) { event.Skip(); }

private:
    template <class Link>
    void eventConnections(Link link);
};
