/*
 * Handlers of the batch-mapping dialog, working on the pack model in gVideo. Choosing a source
 * image fills the first-tile list with that image's mappings; choosing a first tile fills the
 * last-tile list with the later entries of its palette, and the palette list with the tile's first
 * sightings. The list entries' client data point into firstTileItems and paletteItems, so a list
 * is cleared before its vector is refilled. The panels paint cached bitmaps that showImage builds
 * from the chosen image, fitted and outlined.
 */
#include "gui/batchMapImp.h"

#include <wx/dcclient.h>

#include "base/strings.h"
#include "gui/batchMapping.h"
#include "gui/fieldText.h"
#include "gui/fittedFilePicker.h"
#include "gui/fraMirvoImp.h"
#include "gui/packEditorDrawing.h"
#include "gui/packEditorFiles.h"
#include "gui/packEditorLists.h"
#include "gui/packImageCopy.h"
#include "video/graphicsPackLines.h"
#include "video/palettes.h"
#include "video/video.h"

namespace {

// The entry must exist, and its list must have been filled with item pointers, as every list here
// is.
const tileListItem& itemAt(const wxListBox* list, int entry) {
    return *static_cast<const tileListItem*>(list->GetClientData(static_cast<unsigned>(entry)));
}

// An index outside the pack's images, such as wxNOT_FOUND (-1), gives an invalid image.
wxImage readPackImage(int index) {
    if (index < 0 || size_t(index) >= gVideo->packImages.size()) return wxImage();
    return readImageQuietly(packFilePath(gVideo->packFolder, gVideo->packImages[size_t(index)].fileName));
}

// Nothing happens while there is no main frame.
void packEdited() {
    if (gMainFrame) gMainFrame->packEdited();
}

// The background is cleared first; an invalid bitmap leaves only the background.
void paintPanel(wxPanel* panel, const wxBitmap& shown) {
    wxPaintDC dc(panel);
    dc.SetBackground(wxBrush(panel->GetBackgroundColour()));
    dc.Clear();
    if (shown.IsOk()) dc.DrawBitmap(shown, 0, 0, true);
}

}  // namespace

// Both choices list packImages in order, so a selection is an index into packImages, as
// readPackImage and batchRequest.targetImage take it.
batchMapImp::batchMapImp()
    : batchMap(nullptr, wxID_ANY, "Batch mapping", wxDefaultPosition, wxSize(761, 537),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    for (const packImage& image : gVideo->packImages) sourceImageChoice->Append(fromBytes(image.fileName));
    for (const packImage& image : gVideo->packImages) targetImageChoice->Append(fromBytes(image.fileName));
    fitToControls();
    Centre(wxBOTH);
    Bind(pickerLabelChanged, [this](wxCommandEvent&) { fitToControls(); });
    Bind(wxEVT_CHAR_HOOK, &batchMapImp::onKey, this);
}

// Escape presses "Cancel". Not through the dialog's escape identifier: the close box
// would press it too, and the close box keeps a result of its own.
void batchMapImp::onKey(wxKeyEvent& event) {
    // Any other key goes on to its default handling.
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    // Sending the click to the button itself runs onCancel, which ends the dialog with 0.
    wxCommandEvent press(wxEVT_BUTTON, cancelButton->GetId());
    press.SetEventObject(cancelButton);
    cancelButton->ProcessWindowEvent(press);
}

// 8 NES pixels times the pack scale; with packScale 2 this is 16.
int batchMapImp::tileSide() const { return 8 * gVideo->packScale; }

bool batchMapImp::typedLocation(int32_t& x, int32_t& y) const {
    return parseLeadingInt(toBytes(locationXText->GetValue()), x) && parseLeadingInt(toBytes(locationYText->GetValue()), y);
}

// The lists are cleared before firstTileItems is replaced, because their entries point into the
// old vector. With no list selection left, refreshSourcePanel shows the new image without
// outlines.
void batchMapImp::onSourceImage(wxCommandEvent&) {
    firstTileList->Clear();
    lastTileList->Clear();
    paletteList->Clear();
    refreshSourcePanel();
    const int image = sourceImageChoice->GetSelection();
    firstTileItems = image == wxNOT_FOUND ? std::vector<tileListItem>() : imageMappingItems(*gVideo, image);
    // Each entry keeps the address of its element; the vector is not resized afterwards, so the
    // addresses stay valid.
    for (tileListItem& item : firstTileItems) firstTileList->Append(fromBytes(mappingItemText(item)), &item);
}

void batchMapImp::onFirstTile(wxCommandEvent&) {
    lastTileList->Clear();
    paletteList->Clear();
    refreshSourcePanel();
    const int selected = firstTileList->GetSelection();
    if (selected == wxNOT_FOUND) return;
    const tileListItem& first = itemAt(firstTileList, selected);
    // Only entries after the first tile with the same palette key are offered as last tiles. They
    // share the items of firstTileItems.
    for (unsigned entry = unsigned(selected) + 1; entry < firstTileList->GetCount(); ++entry) {
        auto* item = static_cast<tileListItem*>(firstTileList->GetClientData(entry));
        if (item->paletteKey == first.paletteKey) lastTileList->Append(fromBytes(pageNumberText(item->tileId)), item);
    }
    // paletteList was cleared above, so no entry still points into the old paletteItems.
    paletteItems = firstSightingItems(*gVideo, first.tileId);
    for (tileListItem& item : paletteItems) paletteList->Append(formatPaletteKey(item.paletteKey), &item);
}

void batchMapImp::onLastTile(wxCommandEvent&) {
    if (sourceImageChoice->GetSelection() != wxNOT_FOUND) refreshSourcePanel();
}

// The source panel shows the recorded screen picture of the sighting, not a pack image, until a
// tile choice redraws it.
void batchMapImp::onPalette(wxCommandEvent&) {
    const int selected = paletteList->GetSelection();
    if (selected == wxNOT_FOUND) return;
    const tileListItem& sighting = itemAt(paletteList, selected);
    wxImage screen;
    if (sighting.sourceIndex >= 0 && size_t(sighting.sourceIndex) < gVideo->screenNames.size())
        screen = readImageQuietly(gVideo->editFolder + gVideo->screenNames[size_t(sighting.sourceIndex)] + ".png");
    // The sighting's place on the 256 x 240 screen, in the recorded picture's pixels.
    const int64_t width = screen.IsOk() ? screen.GetWidth() : 0, height = screen.IsOk() ? screen.GetHeight() : 0;
    // For example, on a 512 x 480 picture a sighting at (100, 40) is outlined at (200, 80), 16 x
    // 16. Without a picture, width and height are 0, so the rectangle has no size and showImage
    // skips it.
    const auto across = [&](int64_t x) { return static_cast<int>(x * width / 256); };
    const auto down = [&](int64_t y) { return static_cast<int>(y * height / 240); };
    showSourceImage(screen, {wxRect(across(sighting.x), down(sighting.y), across(8), down(8))});
}

void batchMapImp::onTargetImage(wxCommandEvent&) { refreshTargetPanel(); }

// When the picked file cannot be added, the choice stays as it was.
void batchMapImp::onTargetFilePicked(wxFileDirPickerEvent& event) {
    std::string name;
    if (!addPickedPackImage(*gVideo, toBytes(event.GetPath()), name)) return;
    packEdited();
    targetImageChoice->Append(fromBytes(name));
    // The new name becomes the last entry and is selected.
    targetImageChoice->SetSelection(static_cast<int>(targetImageChoice->GetCount()) - 1);
    fitToControls();
    refreshTargetPanel();
}

void batchMapImp::onAddMappings(wxCommandEvent&) {
    int32_t x, y;
    float percent;
    // Both location fields and the brightness must hold numbers; otherwise the dialog stays open.
    if (!typedLocation(x, y) || !parseLeadingFloat(toBytes(brightnessPercentText->GetValue()), percent)) return;
    const int first = firstTileList->GetSelection(), last = lastTileList->GetSelection();
    const int palette = paletteList->GetSelection(), target = targetImageChoice->GetSelection();
    if (sourceImageChoice->GetSelection() == wxNOT_FOUND || first == wxNOT_FOUND || last == wxNOT_FOUND ||
        palette == wxNOT_FOUND || target == wxNOT_FOUND)
        return;
    // The brightness is typed in per cent: 50 gives 0.5.
    const batchRequest request{itemAt(firstTileList, first), itemAt(lastTileList, last),
                               itemAt(paletteList, palette).paletteKey, target, x, y, percent / 100};
    // The dialog ends with 1 even when no mapping changed; the pack is marked edited only when one
    // did.
    if (addBatchMappings(*gVideo, request) > 0) packEdited();
    EndModal(1);
}

void batchMapImp::onCancel(wxCommandEvent&) { EndModal(0); }

void batchMapImp::onTargetClick(wxMouseEvent& event) {
    // A click does nothing until a target image of some size has been drawn.
    if (targetImageWidth <= 0 || targetImageHeight <= 0) return;
    wxPoint at;
    if (!snapImageClick(targetPanel->GetSize(), wxSize(targetImageWidth, targetImageHeight), gVideo->packScale,
                        event.GetPosition(), at))
        return;
    // ChangeValue sets the fields without sending a text event.
    locationXText->ChangeValue(fromBytes(pageNumberText(at.x)));
    locationYText->ChangeValue(fromBytes(pageNumberText(at.y)));
    refreshTargetPanel();
}

// Outlines the first and last tiles at their places in the pack image, one tile side square.
void batchMapImp::refreshSourcePanel() {
    const int image = sourceImageChoice->GetSelection();
    if (image == wxNOT_FOUND) return;
    std::vector<wxRect> tiles;
    for (const wxListBox* list : {firstTileList, lastTileList}) {
        const int selected = list->GetSelection();
        if (selected == wxNOT_FOUND) continue;
        const tileListItem& item = itemAt(list, selected);
        tiles.emplace_back(item.x, item.y, tileSide(), tileSide());
    }
    showSourceImage(readPackImage(image), tiles);
}

// The image size is kept for onTargetClick; the typed location, when both fields hold numbers, is
// outlined.
void batchMapImp::refreshTargetPanel() {
    const int image = targetImageChoice->GetSelection();
    if (image == wxNOT_FOUND) return;
    const wxImage shown = readPackImage(image);
    targetImageWidth = shown.IsOk() ? shown.GetWidth() : 0;
    targetImageHeight = shown.IsOk() ? shown.GetHeight() : 0;
    std::vector<wxRect> tiles;
    int32_t x, y;
    if (typedLocation(x, y)) tiles.emplace_back(x, y, tileSide(), tileSide());
    showImage(targetPanel, targetBitmap, shown, tiles);
}

void batchMapImp::showSourceImage(const wxImage& image, const std::vector<wxRect>& tiles) {
    showImage(sourcePanel, sourceBitmap, image, tiles);
}

// Rectangles are scaled from image pixels to the fitted size. For example, a 512-pixel-wide image
// fitted to 256 turns a tile at x 64 and 16 wide into one at 32 and 8 wide.
void batchMapImp::showImage(wxPanel* panel, wxBitmap& shown, const wxImage& image, const std::vector<wxRect>& tiles) {
    wxImage fitted = fitImage(image, panel->GetSize());
    if (fitted.IsOk()) {
        if (!fitted.HasAlpha()) fitted.InitAlpha();
        const int64_t width = fitted.GetWidth(), height = fitted.GetHeight();
        const int64_t imageWidth = image.GetWidth(), imageHeight = image.GetHeight();
        for (const wxRect& tile : tiles) {
            if (tile.width <= 0 || tile.height <= 0) continue;
            // In 64 bits until it is known to lie inside: a typed position may be any number.
            const int64_t left = width * tile.x / imageWidth, top = height * tile.y / imageHeight;
            const int64_t across = width * tile.width / imageWidth, down = height * tile.height / imageHeight;
            // A rectangle whose right or bottom edge reaches the fitted image's edge, or lies
            // before its left or top, is not drawn.
            if (left + across >= width || top + down >= height || left + across < 0 || top + down < 0) continue;
            drawOutline(fitted, int(left), int(top), int(across), int(down), {*wxWHITE, *wxBLACK});
        }
    }
    // An invalid fitted image leaves an empty bitmap, so the panel paints only its background.
    shown = fitted.IsOk() ? wxBitmap(fitted) : wxBitmap();
    panel->Refresh();
}

void batchMapImp::onSourcePaint(wxPaintEvent&) { paintPanel(sourcePanel, sourceBitmap); }

void batchMapImp::onTargetPaint(wxPaintEvent&) { paintPanel(targetPanel, targetBitmap); }
