#include "gui/batchMapping.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "gui/fieldText.h"
#include "video/palettes.h"
#include "video/video.h"

namespace {

// Tile data belongs to CHR-RAM games only.
tileListItem itemOf(int32_t tileId, const tileMapping& mapping, bool chrRam) {
    tileListItem item;
    item.tileId = tileId;
    item.sourceIndex = mapping.sourceIndex;
    item.paletteKey = mapping.paletteKey;
    if (chrRam) std::memcpy(item.tileData, mapping.tileData, sizeof item.tileData);
    item.x = mapping.x;
    item.y = mapping.y;
    item.brightness = mapping.brightness;
    return item;
}

// Tile ids the pack's index holds an entry for.
int32_t packTileIds(const video& v) { return v.packGroupIndex ? std::min(v.tileIdCount, v.packTileIdCount) : 0; }

const tileGroup* packGroupOf(const video& v, int32_t tileId) {
    if (tileId < 0 || tileId >= packTileIds(v)) return nullptr;
    const int32_t index = v.packGroupIndex[tileId];
    return index >= 0 && size_t(index) < v.packGroups.size() ? &v.packGroups[size_t(index)] : nullptr;
}

// The last mapping of a group in a palette; on a CHR-RAM game also of the given
// pattern, so a mapping of another pattern is never replaced.
int lastMappingIn(const tileGroup& group, uint32_t key, const uint8_t* tileData) {
    int found = -1;
    for (size_t i = 0; i < group.mappings.size(); ++i) {
        const tileMapping& m = group.mappings[i];
        if (m.paletteKey == key && (!tileData || std::memcmp(m.tileData, tileData, sizeof m.tileData) == 0))
            found = int(i);
    }
    return found;
}

bool fitsPosition(int64_t value) { return value >= 0 && value <= std::numeric_limits<int32_t>::max(); }

}  // namespace

std::vector<tileListItem> imageMappingItems(const video& v, int32_t image) {
    std::vector<tileListItem> items;
    for (int32_t t = 0; t < packTileIds(v); ++t) {
        const tileGroup* group = packGroupOf(v, t);
        if (!group) continue;
        for (const tileMapping& m : group->mappings)
            if (m.sourceIndex == image) items.push_back(itemOf(group->tileId, m, v.packChrRam));
    }
    return items;
}

std::vector<tileListItem> sightingItems(const video& v, int32_t tileId) {
    std::vector<tileListItem> items;
    if (!v.firstSightingIndex || tileId < 0 || tileId >= v.editorTileIdCount) return items;
    const int32_t index = v.firstSightingIndex[tileId];
    if (index < 0 || size_t(index) >= v.firstSightings.size()) return items;
    for (const tileMapping& sighting : v.firstSightings[size_t(index)].mappings)
        items.push_back(itemOf(tileId, sighting, v.editorChrRam));
    return items;
}

wxString mappingItemText(const tileListItem& item) {
    return fieldNumberText(item.tileId) + "," + formatPaletteKey(item.paletteKey) + "," +
           fieldNumberText(double(item.brightness) * 100) + "%";
}

int addBatchMappings(video& v, const batchRequest& request) {
    if (request.targetImage < 0 || size_t(request.targetImage) >= v.packImages.size()) return 0;
    const int64_t dx = int64_t(request.x) - request.first.x, dy = int64_t(request.y) - request.first.y;
    int changed = 0;
    const int32_t end = std::min(request.last.tileId, packTileIds(v) - 1);
    for (int32_t t = std::max(request.first.tileId, 0); t <= end; ++t) {
        if (!packGroupOf(v, t)) continue;
        tileGroup& group = v.packGroups[size_t(v.packGroupIndex[t])];
        const int source = lastMappingIn(group, request.first.paletteKey, nullptr);
        if (source < 0) continue;
        const tileMapping from = group.mappings[size_t(source)];
        const int64_t x = from.x + dx, y = from.y + dy;
        if (!fitsPosition(x) || !fitsPosition(y)) continue;

        tileMapping made;
        made.sourceIndex = request.targetImage;
        made.paletteKey = request.paletteKey;
        if (v.packChrRam) std::memcpy(made.tileData, from.tileData, sizeof made.tileData);
        made.x = int32_t(x);
        made.y = int32_t(y);
        made.brightness = request.brightness;
        const int target = lastMappingIn(group, request.paletteKey, v.packChrRam ? made.tileData : nullptr);
        if (target >= 0)
            group.mappings[size_t(target)] = made;
        else
            group.mappings.push_back(made);
        ++changed;
    }
    return changed;
}
