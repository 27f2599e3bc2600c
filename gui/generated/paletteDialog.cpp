/*
 * Builds the palette dialog: a grid panel on top and, below it, a panel holding a label, a colour
 * picker, a second label and a file picker. The grid panel is the only item with stretch, so it
 * takes the spare height. The dialog opens at the larger of the requested size and the size its
 * sizer needs, then centres itself. eventConnections lists the four event links once; the
 * constructor runs it with Bind and the destructor with Unbind, each routing to the class's
 * virtual handlers on this dialog.
 */
#include "gui/generated/paletteDialog.h"

#include <wx/sizer.h>

#include "gui/fittedFilePicker.h"
#include "gui/layoutMinimum.h"

// One list for both directions, so the destructor undoes exactly what the
// constructor connected.
template <class Link>
void paletteDialog::eventConnections(Link link) {
    // Each call passes the control, the event type and the member handler; the lambda given by the
    // constructor or destructor decides whether to bind or unbind.
    link(gridPanel, wxEVT_LEFT_DOWN, &paletteDialog::onGridClick);
    link(gridPanel, wxEVT_PAINT, &paletteDialog::onGridPaint);
    link(colourPicker, wxEVT_COLOURPICKER_CHANGED, &paletteDialog::onColourChanged);
    link(paletteFilePicker, wxEVT_FILEPICKER_CHANGED, &paletteDialog::onPaletteFile);
}

paletteDialog::paletteDialog(const wxString& title, const wxSize& size)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
    gridPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    // At least 128x32, and with stretch 4 the grid takes the dialog's spare height.
    gridPanel->SetMinSize(wxSize(128, 32));
    dialogSizer->Add(gridPanel, 4, wxEXPAND | wxALL, 5);

    controlsPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* controlsSizer = new wxBoxSizer(wxHORIZONTAL);
    colourLabel = new wxStaticText(controlsPanel, wxID_ANY, "Click on a cell and select a new color:");
    controlsSizer->Add(colourLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    colourPicker = new wxColourPickerCtrl(controlsPanel, wxID_ANY, *wxBLACK, wxDefaultPosition, wxDefaultSize,
                                          wxCLRP_SHOW_LABEL);
    controlsSizer->Add(colourPicker, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    importLabel = new wxStaticText(controlsPanel, wxID_ANY, "or import a palette from a file:");
    controlsSizer->Add(importLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // Picking a file leaves the process's working folder where it was: the program's
    // relative paths keep meaning what they meant.
    paletteFilePicker =
        new fittedFilePicker(controlsPanel, "Import palette from a file", "*.*", wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
    controlsSizer->Add(paletteFilePicker, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    controlsPanel->SetSizer(controlsSizer);
    controlsPanel->Layout();
    controlsSizer->Fit(controlsPanel);
    dialogSizer->Add(controlsPanel, 0, wxEXPAND | wxALL, 5);

    SetSizer(dialogSizer);
    wxSize opening = size;
    // layoutMinimum measures the client area, so ClientToWindowSize adds the frame before IncTo
    // keeps the larger value in each dimension. For example, a requested 400x150 and a need of
    // 520x120 open at 520x150.
    opening.IncTo(ClientToWindowSize(layoutMinimum(dialogSizer)));
    SetSize(opening);
    Layout();
    Centre(wxBOTH);

    eventConnections(
        [this](wxEvtHandler* control, const auto& type, auto handler) { control->Bind(type, handler, this); });
}

paletteDialog::~paletteDialog() {
    eventConnections(
        [this](wxEvtHandler* control, const auto& type, auto handler) { control->Unbind(type, handler, this); });
}
