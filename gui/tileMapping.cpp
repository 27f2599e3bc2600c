// "Confirm selection" and "Cancel selection": the selected tiles' mappings in the pack.
// Both change only the entries they touch; the list is not refilled.

#include "base/strings.h"
#include "gui/fieldText.h"
#include "gui/fraMirvoImp.h"
#include "gui/packEditorLists.h"
#include "gui/packEdits.h"
#include "video/graphicsPackLines.h"
#include "video/video.h"

namespace {

constexpr int tileSide = 8;

}  // namespace

void fraMirvoImp::onConfirmSelection(wxCommandEvent& event) {
    video& v = *gVideo;
    const int image = imageChoice->GetSelection();
    if (image == wxNOT_FOUND || size_t(image) >= v.packImages.size()) return;
    int32_t atX, atY;
    if (!parseLeadingInt(toBytes(tileXText->GetValue()), atX) || !parseLeadingInt(toBytes(tileYText->GetValue()), atY))
        return;
    // An empty brightness keeps a mapping's own (1.0 for a new one); text that is no
    // number confirms nothing.
    const std::string brightnessField = toBytes(brightnessText->GetValue());
    float brightness = 1.0f;
    if (!brightnessField.empty()) {
        // Never in the user's locale: GTK sets one where "50.5" would read as 50.
        float percent;
        if (!parseLeadingFloat(brightnessField, percent)) return;
        brightness = static_cast<float>(percent * 0.01f);
    }
    const std::vector<int> selected = selectedTileEntries();
    const tileListItem* first = selected.empty() ? nullptr : tileItemAt(selected[0]);
    if (!first) return;

    // Each tile keeps its screen offset from the first, times the scale; in 64 bits,
    // as X and Y may be any int. A rectangle not wholly inside the image is skipped.
    const int64_t w = selectedImage.IsOk() ? selectedImage.GetWidth() : 0;
    const int64_t h = selectedImage.IsOk() ? selectedImage.GetHeight() : 0;
    const int64_t s = v.packScale;
    bool changed = false;
    for (int entry : selected) {
        const tileListItem* e = tileItemAt(entry);
        if (!e) continue;
        const int64_t x = (int64_t(e->x) - first->x) * s + atX;
        const int64_t y = (int64_t(e->y) - first->y) * s + atY;
        if (y + tileSide * s > h || x + tileSide * s > w || x < 0 || y < 0) continue;
        const int32_t index = confirmTileMapping(v, *e, image, int32_t(x), int32_t(y),
                                                 brightnessField.empty() ? nullptr : &brightness,
                                                 defaultForTileCheck->GetValue());
        const tileGroup* group = packGroupOf(v, e->tileId);
        if (index < 0 || !group) continue;
        changed = true;
        tileList->SetString(entry, fromBytes(confirmedEntryText(v, *e, group->mappings[size_t(index)])));
    }
    if (changed) packEdited();
}

void fraMirvoImp::onCancelSelection(wxCommandEvent& event) {
    video& v = *gVideo;
    bool changed = false;
    for (int entry : selectedTileEntries()) {
        const tileListItem* e = tileItemAt(entry);
        if (!e || cancelTileMappings(v, *e) == 0) continue;
        changed = true;
        const tileGroup* group = packGroupOf(v, e->tileId);
        tileList->SetString(entry, fromBytes(cancelledEntryText(*e, group && group->defaultIndex != -1)));
    }
    if (changed) packEdited();
}
