#include "gui/paletteDialogImp.h"

#include <wx/dcclient.h>

#include "gui/fieldText.h"
#include "gui/fittedFilePicker.h"
#include "gui/layoutMinimum.h"
#include "gui/paletteGrid.h"
#include "video/video.h"

paletteDialogImp::paletteDialogImp() : paletteDialog("Customize palette", wxSize(641, 351)) {
    showSelectedColour();
    drawGrid();
    Bind(wxEVT_CHAR_HOOK, &paletteDialogImp::onKey, this);
    Bind(pickerLabelChanged, [this](wxCommandEvent&) {
        controlsPanel->InvalidateBestSize();
        growToAtLeast(this, ClientToWindowSize(layoutMinimum(GetSizer())));
        controlsPanel->Layout();
    });
}

// With no button to press, Escape does what the close box does.
void paletteDialogImp::onKey(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) Close();
    else event.Skip();
}

void paletteDialogImp::onGridClick(wxMouseEvent& event) {
    const wxSize size = gridPanel->GetClientSize();
    const paletteCell cell = paletteCellAt(event.GetX(), event.GetY(), size.x, size.y);
    selectedColumn = cell.column;
    selectedRow = cell.row;
    showSelectedColour();
    drawGrid();
}

void paletteDialogImp::onGridPaint(wxPaintEvent& event) {
    wxPaintDC dc(gridPanel);
    // A resized panel shows its grid at the new size.
    if (!gridBitmap.IsOk() || gridBitmap.GetSize() != gridPanel->GetClientSize()) renderGrid();
    if (gridBitmap.IsOk()) dc.DrawBitmap(gridBitmap, 0, 0, false);
}

void paletteDialogImp::onColourChanged(wxColourPickerEvent& event) {
    const wxColour colour = colourPicker->GetColour();
    gVideo->palette[selectedEntry()] = paletteEntry(colour.Red(), colour.Green(), colour.Blue());
    drawGrid();
}

// A file that cannot be read as a palette changes nothing; the picker keeps its colour.
void paletteDialogImp::onPaletteFile(wxFileDirPickerEvent& event) {
    gVideo->loadPalette(toBytes(paletteFilePicker->GetPath()));
    drawGrid();
}

void paletteDialogImp::drawGrid() {
    renderGrid();
    gridPanel->Refresh(false);
}

void paletteDialogImp::showSelectedColour() {
    const uint32_t entry = gVideo->palette[selectedEntry()];
    colourPicker->SetColour(wxColour(entry >> 24, (entry >> 16) & 0xFF, (entry >> 8) & 0xFF, 255));
}

int paletteDialogImp::selectedEntry() const { return selectedRow * paletteColumns + selectedColumn; }

void paletteDialogImp::renderGrid() {
    const wxSize size = gridPanel->GetClientSize();
    const wxImage image = paletteGridImage(gVideo->palette, size.x, size.y, {selectedColumn, selectedRow});
    gridBitmap = image.IsOk() ? wxBitmap(image) : wxBitmap();
}
