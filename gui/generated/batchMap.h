#pragma once
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The batch-mapping dialog: its controls, layout and event connections. Each connected
// event goes to a virtual handler that lets the event pass on; the dialog's own class
// overrides them.
class batchMap : public wxDialog {
public:
    // The dialog opens at the given size, or at the size its controls need when that is larger.
    batchMap(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~batchMap() override;

    // The dialog grows, when its controls need more than its size, rather than let them
    // overlap: GTK's controls are wider than their nominal widths, and the choices grow
    // with the names they are filled with.
    void fitToControls();

    wxStaticText* sourceImageLabel;
    wxChoice* sourceImageChoice;
    wxStaticText* firstTileLabel;
    wxListBox* firstTileList;
    wxStaticText* lastTileLabel;
    wxListBox* lastTileList;
    wxPanel* sourcePanel;
    wxStaticText* paletteLabel;
    wxListBox* paletteList;
    wxStaticText* targetImageLabel;
    wxChoice* targetImageChoice;
    wxFilePickerCtrl* targetFilePicker;
    wxStaticText* overwriteWarningLabel;
    wxStaticText* locationLabel;
    wxStaticText* locationXLabel;
    wxTextCtrl* locationXText;
    wxStaticText* locationYLabel;
    wxTextCtrl* locationYText;
    wxStaticText* brightnessLabel;
    wxTextCtrl* brightnessPercentText;
    wxStaticText* percentLabel;
    wxButton* addMappingsButton;
    wxButton* cancelButton;
    wxPanel* targetPanel;

protected:
    virtual void onSourceImage(wxCommandEvent& event) { event.Skip(); }
    virtual void onFirstTile(wxCommandEvent& event) { event.Skip(); }
    virtual void onLastTile(wxCommandEvent& event) { event.Skip(); }
    virtual void onPalette(wxCommandEvent& event) { event.Skip(); }
    virtual void onTargetImage(wxCommandEvent& event) { event.Skip(); }
    virtual void onTargetFilePicked(wxFileDirPickerEvent& event) { event.Skip(); }
    virtual void onAddMappings(wxCommandEvent& event) { event.Skip(); }
    virtual void onCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void onTargetClick(wxMouseEvent& event) { event.Skip(); }

    // The two drawn panels put their backing bitmaps on screen only here, so a picture
    // survives an expose.
    virtual void onSourcePaint(wxPaintEvent& event) { event.Skip(); }
    virtual void onTargetPaint(wxPaintEvent& event) { event.Skip(); }

private:
    template <class Link>
    void eventConnections(Link link);
};
