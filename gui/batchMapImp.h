#pragma once
#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>

#include "gui/generated/batchMap.h"
#include "gui/tileListItem.h"

// The batch-mapping dialog: copies a run of one image's mappings in one palette to
// another palette, image and place. It works on the pack model in gVideo; its modal
// result is 1 after "Add mappings", 0 after "Cancel" and the toolkit's cancel
// identifier from the close box.
class batchMapImp : public batchMap {
public:
    batchMapImp();

    std::vector<tileListItem> firstTileItems;  // behind firstTileList; lastTileList points into it too
    std::vector<tileListItem> paletteItems;    // behind paletteList
    int32_t targetImageWidth = 0;              // of the target image last drawn; 0 before any
    int32_t targetImageHeight = 0;
    // What the two panels show, fitted and outlined; invalid while they show nothing.
    wxBitmap sourceBitmap;
    wxBitmap targetBitmap;

    void refreshSourcePanel();
    void refreshTargetPanel();
    // Shows an image in the source panel with the given tile rectangles (image pixels).
    void showSourceImage(const wxImage& image, const std::vector<wxRect>& tiles);

protected:
    void onSourceImage(wxCommandEvent& event) override;
    void onFirstTile(wxCommandEvent& event) override;
    void onLastTile(wxCommandEvent& event) override;
    void onPalette(wxCommandEvent& event) override;
    void onTargetImage(wxCommandEvent& event) override;
    void onTargetFilePicked(wxFileDirPickerEvent& event) override;
    void onAddMappings(wxCommandEvent& event) override;
    void onCancel(wxCommandEvent& event) override;
    void onTargetClick(wxMouseEvent& event) override;
    void onSourcePaint(wxPaintEvent& event) override;
    void onTargetPaint(wxPaintEvent& event) override;

private:
    void onKey(wxKeyEvent& event);
    void showImage(wxPanel* panel, wxBitmap& shown, const wxImage& image, const std::vector<wxRect>& tiles);
    // The X and Y fields, when both hold a number.
    bool typedLocation(int32_t& x, int32_t& y) const;
    // The side of a tile rectangle in pack image pixels.
    int tileSide() const;
};
