// The Graphics Pack Editor page: the recorded screens and their tiles, the pack's
// images, and the pack model they edit in place, also while a game runs. The panels
// show backing bitmaps that the page's operations draw; their paint handlers only
// put them on the screen.
#include <algorithm>

#include <wx/dcclient.h>
#include <wx/msgdlg.h>

#include "base/strings.h"
#include "core/cartridge.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "gui/fieldText.h"
#include "gui/fraMirvoImp.h"
#include "gui/packEditorDrawing.h"
#include "gui/packEditorFiles.h"
#include "gui/packEditorLists.h"
#include "gui/packEdits.h"
#include "gui/packImageCopy.h"
#include "video/video.h"

namespace {

constexpr int screenWidth = 256;
constexpr int screenHeight = 240;
constexpr int tileSide = 8;

void paintPanel(wxWindow* panel, const wxBitmap& bitmap, bool shown) {
    wxPaintDC dc(panel);
    dc.SetBackground(wxBrush(panel->GetBackgroundColour()));
    dc.Clear();
    if (shown && bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0);
}

// The file of a pack image; empty before any pack was loaded, or for a name that
// would leave the pack folder.
std::string packImagePath(const video& v, size_t image) {
    if (v.packFolder.empty() || image >= v.packImages.size()) return std::string();
    return packFilePath(v.packFolder, v.packImages[image].fileName);
}

}  // namespace

void fraMirvoImp::packEdited() {
    graphicsPackModified = true;
    gVideo->packEdited();
}

bool fraMirvoImp::packEditorAllMode() const {
    const int selected = screenShotChoice->GetSelection();
    return selected == wxNOT_FOUND || selected + 1 == static_cast<int>(screenShotChoice->GetCount());
}

std::vector<int> fraMirvoImp::selectedTileEntries() const {
    wxArrayInt selections;
    tileList->GetSelections(selections);
    std::vector<int> entries(selections.begin(), selections.end());
    std::sort(entries.begin(), entries.end());
    return entries;
}

const tileListItem* fraMirvoImp::tileItemAt(int entry) const {
    if (entry < 0 || size_t(entry) >= tileListItems.size()) return nullptr;
    return &tileListItems[size_t(entry)];
}

void fraMirvoImp::refreshPackEditor() {
    const video& v = *gVideo;
    wxArrayString screens;
    for (size_t i = 0; i < v.screenNames.size(); ++i) {
        const bool labelled = i < v.screenLabels.size() && v.screenLabels[i] != "/";
        screens.Add(fromBytes(labelled ? v.screenLabels[i] : v.screenNames[i]));
    }
    screens.Add("All");
    screenShotChoice->Clear();
    screenShotChoice->Append(screens);
    screenShotChoice->SetSelection(0);
    imageChoice->Clear();
    wxArrayString images;
    for (const packImage& image : v.packImages) images.Add(fromBytes(image.fileName));
    if (!images.empty()) imageChoice->Append(images);
    // Both choices as wide as their longest entry, before the screen shot is fitted to
    // what that leaves its panel.
    relayoutPage(graphicsPackPage);
    showScreenShot();
    fillTileList();

    // Setting a radio sends no event, so the scale is not written back.
    if (v.packScale == 1) scale1xRadio->SetValue(true);
    if (v.packScale == 2) scale2xRadio->SetValue(true);
    if (v.packScale == 4) scale4xRadio->SetValue(true);
}

void fraMirvoImp::showScreenShot() {
    const video& v = *gVideo;
    int32_t screen = screenShotChoice->GetSelection();
    if (packEditorAllMode()) {
        const std::vector<int> selected = selectedTileEntries();
        const tileListItem* first = selected.empty() ? nullptr : tileItemAt(selected[0]);
        if (!first) return;
        screen = first->sourceIndex;
    }
    const bool known = !v.editFolder.empty() && screen >= 0 && size_t(screen) < v.screenNames.size();
    screenShotImage = known ? readImageQuietly(v.editFolder + v.screenNames[size_t(screen)] + ".png") : wxImage();
    fitScreenShot();
    screenShotPanel->Refresh();
}

void fraMirvoImp::fitScreenShot() {
    const wxImage fitted = fitImage(screenShotImage, screenShotPanel->GetClientSize());
    screenShotBitmap = fitted.IsOk() ? wxBitmap(fitted) : wxBitmap();
}

void fraMirvoImp::outlineScreenShot() {
    wxImage outlined = fitImage(screenShotImage, screenShotPanel->GetClientSize());
    if (!outlined.IsOk()) return;
    const std::vector<int> selected = selectedTileEntries();
    const int width = outlined.GetWidth(), height = outlined.GetHeight();
    for (size_t i = 0; i < selected.size(); ++i) {
        const tileListItem* e = tileItemAt(selected[i]);
        if (e)
            drawOutline(outlined, width * e->x / screenWidth, height * e->y / screenHeight,
                        width * tileSide / screenWidth, height * tileSide / screenHeight, outlineColoursOf(i));
    }
    screenShotBitmap = wxBitmap(outlined);
    screenShotPanel->Refresh();
}

// A panel that changed size (the window resized, the message bar shown or closed)
// shows its picture fitted anew: drawn for the old size it would spill past its panel.
void fraMirvoImp::onPictureSize(wxSizeEvent& event) {
    event.Skip();
    if (event.GetEventObject() == screenShotPanel) {
        outlineScreenShot();
    } else if (!imagePanelCleared) {
        renderSelectedImage();
        imagePanel->Refresh();
    }
}

void fraMirvoImp::fillTileList() {
    // The entries' client data point into the items: the list goes first.
    tileList->Clear();
    const bool allMode = packEditorAllMode();
    tileListItems = sightingItems(*gVideo, screenShotChoice->GetSelection(), allMode, showAllTilesCheck->GetValue());
    if (tileListItems.empty()) return;
    wxArrayString texts;
    std::vector<void*> data;
    for (tileListItem& item : tileListItems) {
        texts.Add(fromBytes(tileEntryText(*gVideo, item, allMode)));
        data.push_back(&item);
    }
    tileList->Append(texts, data.data());
}

void fraMirvoImp::showSelectedImage() {
    const int image = imageChoice->GetSelection();
    if (image == wxNOT_FOUND) return;
    selectedImage = readImageQuietly(packImagePath(*gVideo, size_t(image)));
    renderSelectedImage();
    imagePanelCleared = false;
    imagePanel->Refresh();
}

void fraMirvoImp::renderSelectedImage() {
    wxImage shown = fitImage(selectedImage, imagePanel->GetClientSize());
    if (!shown.IsOk()) {
        selectedImageBitmap = wxBitmap();
        return;
    }
    if (!shown.HasAlpha()) shown.InitAlpha();
    int32_t atX, atY;
    const std::vector<int> selected = selectedTileEntries();
    const tileListItem* first = selected.empty() ? nullptr : tileItemAt(selected[0]);
    if (first && parseLeadingInt(toBytes(tileXText->GetValue()), atX) &&
        parseLeadingInt(toBytes(tileYText->GetValue()), atY)) {
        // Where "Confirm selection" would put each tile, in 64 bits: X may be any int.
        const int64_t sw = shown.GetWidth(), sh = shown.GetHeight();
        const int64_t w = selectedImage.GetWidth(), h = selectedImage.GetHeight(), s = gVideo->packScale;
        const int64_t dw = s * sw * tileSide / w, dh = s * sh * tileSide / h;
        for (size_t i = 0; i < selected.size(); ++i) {
            const tileListItem* e = tileItemAt(selected[i]);
            if (!e) continue;
            const int64_t left = ((int64_t(e->x) - first->x) * s + atX) * sw / w;
            const int64_t top = ((int64_t(e->y) - first->y) * s + atY) * sh / h;
            if (top + dh < sh && left + dw < sw && left >= 0 && top >= 0)
                drawOutline(shown, int(left), int(top), int(dw), int(dh), outlineColoursOf(i));
        }
    }
    selectedImageBitmap = wxBitmap(shown);
}

void fraMirvoImp::paintSelectedImage() {
    if (!selectedImageBitmap.IsOk()) return;
    imagePanelCleared = false;
    imagePanel->Refresh();
}

void fraMirvoImp::onScreenShotPaint(wxPaintEvent& event) { paintPanel(screenShotPanel, screenShotBitmap, true); }

void fraMirvoImp::onTilePreviewPaint(wxPaintEvent& event) { paintPanel(tilePreviewPanel, tilePreviewBitmap, true); }

void fraMirvoImp::onImagePaint(wxPaintEvent& event) {
    paintPanel(imagePanel, selectedImageBitmap, !imagePanelCleared);
}

// Loading and saving

packSaveResult fraMirvoImp::saveGraphicsPack() {
    packSaveResult saved = gVideo->savePack();
    if (saved) graphicsPackModified = false;
    return saved;
}

void fraMirvoImp::onLoadPackData(wxCommandEvent& event) {
    // The running game's loop uses the cartridge this would free.
    if (gGameSession) return;
    // Loading replaces the game, and with it the folder both packs are saved to.
    if (!settlePackEdits()) return;
    gCartridge->loadRom(pickedRomPath());
    if (gCartridge->loaded) {
        gVideo->tileIdCount = tileIdCountOf(*gCartridge);
        gVideo->clearPack();
        gVideo->loadPack();
        gVideo->loadEditorData();
        graphicsPackModified = false;
    }
    refreshPackEditor();
}

void fraMirvoImp::onSavePackData(wxCommandEvent& event) {
    const packSaveResult saved = saveGraphicsPack();
    if (saved) return;
    wxMessageDialog failure(this, "The graphics pack could not be saved: " + fromBytes(saved.problem),
                            "Save pack data", wxOK | wxICON_ERROR);
    failure.ShowModal();
}

void fraMirvoImp::onPackScale(wxCommandEvent& event) {
    const uint8_t before = gVideo->packScale;
    if (scale1xRadio->GetValue()) gVideo->packScale = 1;
    else if (scale2xRadio->GetValue()) gVideo->packScale = 2;
    else if (scale4xRadio->GetValue()) gVideo->packScale = 4;
    if (gVideo->packScale != before) packEdited();
}

// The lists and the screen shot

void fraMirvoImp::onShowAllTiles(wxCommandEvent& event) { fillTileList(); }

void fraMirvoImp::onScreenShotChoice(wxCommandEvent& event) {
    showScreenShot();
    fillTileList();
}

void fraMirvoImp::onOptimize(wxCommandEvent& event) {
    gVideo->removeRedundantScreens();
    gVideo->rewriteScreenData();
    refreshPackEditor();
}

void fraMirvoImp::onTileSelected(wxCommandEvent& event) {
    showScreenShot();
    std::vector<int> selected = selectedTileEntries();
    // In All mode the tiles may come from different screens: only the first is shown.
    if (selected.size() > 1 && packEditorAllMode()) {
        for (size_t i = 1; i < selected.size(); ++i) tileList->Deselect(selected[i]);
        selected.resize(1);
    }

    outlineScreenShot();

    const tileListItem* first = selected.empty() ? nullptr : tileItemAt(selected[0]);
    if (first) {
        // A failed load leaves no cartridge memory to read: the preview stays empty.
        const video& v = *gVideo;
        const cartridge* game = v.editorDataMatchesCartridge() ? gCartridge : nullptr;
        const int side = tilePreviewPanel->GetClientSize().x;
        uint8_t pattern[16];
        tilePreviewBitmap = wxBitmap();
        if (side > 0 && tilePattern(game, v.editorChrRam, first->tileId, first->tileData, pattern)) {
            uint32_t pixels[64];
            tilePixels(pattern, first->paletteKey, v.palette, pixels);
            wxImage tile(tileSide, tileSide);
            tile.InitAlpha();
            drawTilePixels(tile, 0, 0, pixels);
            tilePreviewBitmap = wxBitmap(tile.Scale(side, side, wxIMAGE_QUALITY_NEAREST));
        }
        tilePreviewPanel->Refresh();
    }

    defaultForTileCheck->SetValue(false);
    const tileGroup* group = first ? packGroupOf(*gVideo, first->tileId) : nullptr;
    // The entry's own mapping, as its text names it: on CHR RAM nearly every entry
    // shares a tile id, and the tile data tell them apart. Of several, the controls end
    // with the last one's values.
    int32_t last = -1;
    if (group) {
        tileXText->ChangeValue(wxEmptyString);
        tileYText->ChangeValue(wxEmptyString);
        for (size_t j = 0; j < group->mappings.size(); ++j)
            if (mappingMatches(group->mappings[j], first->paletteKey, first->tileData, gVideo->packChrRam))
                last = static_cast<int32_t>(j);
    }
    if (last < 0) {
        // Nothing of its own to show: the image chosen stays chosen, so what the panel
        // shows is what "Confirm selection" maps to; with none chosen it shows nothing.
        if (imageChoice->GetSelection() == wxNOT_FOUND) {
            imagePanelCleared = true;
            imagePanel->Refresh();
        } else {
            renderSelectedImage();
            paintSelectedImage();
        }
        return;
    }
    const tileMapping& mapping = group->mappings[size_t(last)];
    const bool known = mapping.sourceIndex >= 0 && mapping.sourceIndex < static_cast<int>(imageChoice->GetCount());
    imageChoice->SetSelection(known ? mapping.sourceIndex : wxNOT_FOUND);
    imagePanelCleared = true;
    imagePanel->Refresh();
    tileXText->ChangeValue(fromBytes(pageNumberText(mapping.x)));
    tileYText->ChangeValue(fromBytes(pageNumberText(mapping.y)));
    brightnessText->ChangeValue(fromBytes(pageNumberText(mapping.brightness * 100)));
    defaultForTileCheck->SetValue(last == group->defaultIndex);
    showSelectedImage();
}

// The pack's images

void fraMirvoImp::onImageChoice(wxCommandEvent& event) { showSelectedImage(); }

void fraMirvoImp::onImageClick(wxMouseEvent& event) {
    if (!selectedImage.IsOk()) return;
    wxPoint at;
    if (!snapImageClick(imagePanel->GetClientSize(), selectedImage.GetSize(), gVideo->packScale, event.GetPosition(),
                        at))
        return;
    tileXText->ChangeValue(fromBytes(pageNumberText(at.x)));
    tileYText->ChangeValue(fromBytes(pageNumberText(at.y)));
    renderSelectedImage();
    paintSelectedImage();
}

void fraMirvoImp::onImageFilePicked(wxFileDirPickerEvent& event) {
    std::string fileName;
    if (!addPickedPackImage(*gVideo, toBytes(imageFilePicker->GetPath()), fileName)) return;
    packEdited();
    imageChoice->Append(fromBytes(fileName));
    imageChoice->SetSelection(static_cast<int>(imageChoice->GetCount()) - 1);
    relayoutPage(graphicsPackPage);
    showSelectedImage();
    paintSelectedImage();
}

void fraMirvoImp::onRemoveImage(wxCommandEvent& event) {
    if (!removePackImage(*gVideo, imageChoice->GetSelection())) return;
    packEdited();
    refreshPackEditor();
}

// The palettes

void fraMirvoImp::onMapDarkPalette(wxCommandEvent& event) {
    size_t before = 0, after = 0;
    for (const tileGroup& group : gVideo->packGroups) before += group.mappings.size();
    gVideo->mapDarkPalettes();
    for (const tileGroup& group : gVideo->packGroups) after += group.mappings.size();
    if (after != before) packEdited();
    refreshPackEditor();
}
