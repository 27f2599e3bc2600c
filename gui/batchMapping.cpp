/*
 * Builds the batch dialog's list items from the pack's mappings and the recorded first sightings,
 * and applies a request to the pack's tile groups. addBatchMappings moves each tile's source
 * mapping by the offset between the typed place and the first tile's place. It then writes the
 * result over the last mapping of the new palette, matched by pattern too on CHR-RAM games, or
 * adds it.
 */
#include "gui/batchMapping.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "gui/packEditorLists.h"
#include "gui/packEdits.h"
#include "video/palettes.h"
#include "video/video.h"

namespace {

// Tile data belongs to CHR-RAM games only.
tileListItem itemOf(int32_t tileId, const tileMapping& mapping, bool chrRam) {
    tileListItem item = tileListItemOf(tileId, mapping);
    if (!chrRam) std::memset(item.tileData, 0, sizeof item.tileData);
    return item;
}

// The last mapping of a group that stands for the tile in a palette: on a CHR-RAM game
// also of the given pattern, so a mapping of another pattern is never replaced.
int lastMatching(const tileGroup& group, paletteKey key, const uint8_t* tileData, bool chrRam) {
    // The last match wins; -1 when none matches.
    int found = -1;
    for (size_t i = 0; i < group.mappings.size(); ++i)
        if (mappingMatches(group.mappings[i], key, tileData, chrRam)) found = int(i);
    return found;
}

// A position must be 0 to INT32_MAX; the shifted value is computed in 64 bits so it is checked
// before it is narrowed.
bool fitsPosition(int64_t value) { return value >= 0 && value <= std::numeric_limits<int32_t>::max(); }

}  // namespace

std::vector<tileListItem> imageMappingItems(const video& v, int32_t image) {
    std::vector<tileListItem> items;
    // Tile ids without a pack group are skipped.
    for (int32_t t = 0; t < v.tileIdCount; ++t) {
        const tileGroup* group = packGroupOf(v, t);
        if (!group) continue;
        for (const tileMapping& m : group->mappings)
            if (m.sourceIndex == image) items.push_back(itemOf(group->tileId, m, v.packChrRam));
    }
    return items;
}

std::vector<tileListItem> firstSightingItems(const video& v, int32_t tileId) {
    std::vector<tileListItem> items;
    // With no sighting table, or an id outside it, the list is empty.
    if (!v.firstSightingIndex || tileId < 0 || tileId >= v.editorTileIdCount) return items;
    const int32_t index = v.firstSightingIndex[tileId];
    if (index < 0 || size_t(index) >= v.firstSightings.size()) return items;
    for (const tileMapping& sighting : v.firstSightings[size_t(index)].mappings)
        items.push_back(itemOf(tileId, sighting, v.editorChrRam));
    return items;
}

std::string mappingItemText(const tileListItem& item) {
    return pageNumberText(item.tileId) + "," + formatPaletteKey(item.paletteKey) + "," +
           pageNumberText(static_cast<long double>(item.brightness) * 100) + "%";
}

int addBatchMappings(video& v, const batchRequest& request) {
    if (request.targetImage < 0 || size_t(request.targetImage) >= v.packImages.size()) return 0;
    // For example, a first tile at (16, 8) with (100, 50) typed gives an offset of (84, 42), so a
    // tile whose source lies at (24, 8) goes to (108, 50).
    const int64_t dx = int64_t(request.x) - request.first.x, dy = int64_t(request.y) - request.first.y;
    int changed = 0;
    // The range is clamped to the pack's tile ids; a last tile before the first adds nothing.
    const int32_t end = std::min(request.last.tileId, v.packTileIdCount - 1);
    for (int32_t t = std::max(request.first.tileId, 0); t <= end; ++t) {
        tileGroup* group = packGroupOf(v, t);
        if (!group) continue;
        // The source is found by palette alone, in any image and of any pattern.
        const int source = lastMatching(*group, request.first.paletteKey, nullptr, false);
        if (source < 0) continue;
        const tileMapping& from = group->mappings[size_t(source)];
        const int64_t x = from.x + dx, y = from.y + dy;
        if (!fitsPosition(x) || !fitsPosition(y)) continue;

        tileMapping made;
        made.sourceIndex = request.targetImage;
        made.paletteKey = request.key;
        if (v.packChrRam) std::memcpy(made.tileData, from.tileData, sizeof made.tileData);
        made.x = int32_t(x);
        made.y = int32_t(y);
        made.brightness = request.brightness;
        // A match is replaced in place, keeping the group's order; the count includes replacements
        // as well as additions.
        const int target = lastMatching(*group, request.key, made.tileData, v.packChrRam);
        if (target >= 0)
            group->mappings[size_t(target)] = made;
        else
            group->mappings.push_back(made);
        ++changed;
    }
    return changed;
}
