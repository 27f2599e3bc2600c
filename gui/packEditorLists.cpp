/*
 * Builds the graphics pack editor's tile list: its items, taken from the recorded sightings, and
 * the text each entry shows. sightingItems walks the tile ids through a per-id index into the
 * first-sighting or all-sighting groups. tileEntryText then looks up the pack group of the item's
 * tile and matches its mappings by palette key and, on CHR RAM, by tile data. Indices into groups,
 * images and screen names are range-checked, and an out-of-range one gives no group, an empty file
 * name or no screen name.
 */
#include "gui/packEditorLists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gui/packEdits.h"
#include "video/palettes.h"
#include "video/video.h"

namespace {

std::string keyText(const tileListItem& item) {
    // The tile id, then the palette key as formatPaletteKey writes it.
    return pageNumberText(item.tileId) + "," + formatPaletteKey(item.paletteKey);
}

std::string mappingText(const video& v, const tileMapping& mapping) {
    // An image index outside packImages leaves the file name empty, as in "->,16,8,100%".
    const bool known = mapping.sourceIndex >= 0 && size_t(mapping.sourceIndex) < v.packImages.size();
    const std::string file = known ? v.packImages[size_t(mapping.sourceIndex)].fileName : std::string();
    // Brightness is shown as a percentage: 1.0 becomes "100".
    return "->" + file + "," + pageNumberText(mapping.x) + "," + pageNumberText(mapping.y) + "," +
           pageNumberText(mapping.brightness * 100) + "%";
}

const tileGroup* sightingGroupOf(const std::vector<tileGroup>& groups, const int32_t* index, int32_t count,
                                 int32_t tileId) {
    // A null index array or an id outside 0..count-1 gives no group, as does a negative or
    // too-large group entry.
    if (!index || tileId < 0 || tileId >= count) return nullptr;
    const int32_t g = index[tileId];
    return g >= 0 && size_t(g) < groups.size() ? &groups[size_t(g)] : nullptr;
}

}  // namespace

tileListItem tileListItemOf(int32_t tileId, const tileMapping& mapping) {
    tileListItem item;
    item.tileId = tileId;
    item.sourceIndex = mapping.sourceIndex;
    item.paletteKey = mapping.paletteKey;
    std::memcpy(item.tileData, mapping.tileData, sizeof item.tileData);
    item.x = mapping.x;
    item.y = mapping.y;
    item.brightness = mapping.brightness;
    return item;
}

std::vector<tileListItem> sightingItems(const video& v, int32_t screen, bool allMode, bool showAllTiles) {
    // showAllTiles changes the groups only for a single screen; All mode always lists first
    // sightings.
    const bool fromAll = showAllTiles && !allMode;
    const std::vector<tileGroup>& groups = fromAll ? v.allSightings : v.firstSightings;
    const int32_t* index = fromAll ? v.allSightingIndex.get() : v.firstSightingIndex.get();
    std::vector<tileListItem> items;
    for (int32_t t = 0; t < v.editorTileIdCount; ++t) {
        const tileGroup* group = sightingGroupOf(groups, index, v.editorTileIdCount, t);
        if (!group) continue;
        for (const tileMapping& sighting : group->mappings)
            if (allMode || sighting.sourceIndex == screen) items.push_back(tileListItemOf(group->tileId, sighting));
    }
    return items;
}

std::string pageNumberText(long double value) {
    char text[64];
    // %Lg keeps six significant digits: 16 gives "16", 0.5 gives "0.5", 1234567 gives
    // "1.23457e+06".
    std::snprintf(text, sizeof text, "%Lg", value);
    return text;
}

std::string tileEntryText(const video& v, const tileListItem& item, bool allMode) {
    std::string text = keyText(item);
    bool described = false;
    if (const tileGroup* group = packGroupOf(v, item.tileId)) {
        for (const tileMapping& mapping : group->mappings) {
            // Every matching mapping is appended, so a tile with several matches shows several
            // "->" parts.
            if (!mappingMatches(mapping, item.paletteKey, item.tileData, v.packChrRam)) continue;
            text += mappingText(v, mapping);
            described = true;
        }
        // The default is named only when no mapping matched the item.
        if (!described && group->defaultIndex != -1) {
            text += "-> Using default";
            described = true;
        }
    }
    // The screen name is added only in All mode, and only when neither a mapping nor a default
    // described the tile.
    if (!described && allMode && item.sourceIndex >= 0 && size_t(item.sourceIndex) < v.screenNames.size())
        text += " @ " + v.screenNames[size_t(item.sourceIndex)];
    return text;
}

std::string confirmedEntryText(const video& v, const tileListItem& item, const tileMapping& mapping) {
    return keyText(item) + mappingText(v, mapping);
}

std::string cancelledEntryText(const tileListItem& item, bool usesDefault) {
    return keyText(item) + (usesDefault ? "-> Using default" : "");
}
