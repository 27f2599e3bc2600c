#pragma once
#include <cstdint>

#include <wx/bitmap.h>

#include "gui/generated/paletteDialog.h"

// Edits video's palette in place: a click selects a cell, the colour picker sets its
// colour, the file picker imports a whole palette file. There is no OK or Cancel:
// every change is made at once, and the close box ends the dialog with wxID_CANCEL.
class paletteDialogImp : public paletteDialog {
public:
    paletteDialogImp();

    int32_t selectedColumn = 0;
    int32_t selectedRow = 0;
    // The grid as onGridPaint shows it, made at the panel's client size.
    wxBitmap gridBitmap;

    // Makes gridBitmap anew and has the panel show it.
    void drawGrid();
    void showSelectedColour();

protected:
    void onGridClick(wxMouseEvent& event) override;
    void onGridPaint(wxPaintEvent& event) override;
    void onColourChanged(wxColourPickerEvent& event) override;
    void onPaletteFile(wxFileDirPickerEvent& event) override;

private:
    void onKey(wxKeyEvent& event);
    void renderGrid();
    int selectedEntry() const;
};
