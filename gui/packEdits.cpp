/*
 * Edits the pack groups of a video object in place: finding or adding a tile's group, adding or
 * moving a tile's mapping, removing mappings, and removing a pack image. Groups are reached
 * through packGroupIndex, indexed by tile id below packTileIdCount. The mapping indices in
 * defaultIndex and sourceIndex are adjusted as mappings and images are removed.
 */
#include "gui/packEdits.h"

#include <cstring>

#include "video/graphicsPackGroups.h"
#include "video/video.h"

namespace {

bool knownTile(const video& v, int32_t tileId) {
    // A null index array gives no tile a group, whatever the id.
    return v.packGroupIndex && tileId >= 0 && tileId < v.packTileIdCount;
}

bool matchesItem(const tileMapping& mapping, const tileListItem& item, bool chrRam) {
    return mappingMatches(mapping, item.paletteKey, item.tileData, chrRam);
}

}  // namespace

const tileGroup* packGroupOf(const video& v, int32_t tileId) {
    if (!knownTile(v, tileId)) return nullptr;
    const int32_t index = v.packGroupIndex[tileId];
    // A negative or too-large entry means the tile has no group.
    if (index < 0 || size_t(index) >= v.packGroups.size()) return nullptr;
    return &v.packGroups[size_t(index)];
}

tileGroup* packGroupOf(video& v, int32_t tileId) {
    // The cast only restores the constness that v already lacks.
    return const_cast<tileGroup*>(packGroupOf(static_cast<const video&>(v), tileId));
}

tileGroup* packGroupMade(video& v, int32_t tileId) {
    if (!knownTile(v, tileId)) return nullptr;
    if (tileGroup* group = packGroupOf(v, tileId)) return group;
    v.packGroupIndex[tileId] = -1;  // an entry past the groups counts as none
    return &groupOfTile(v.packGroups, v.packGroupIndex.get(), tileId, -1);
}

bool mappingMatches(const tileMapping& mapping, paletteKey key, const uint8_t* tileData, bool chrRam) {
    // Tile data count only on CHR RAM, where they are compared over all 16 bytes.
    return mapping.paletteKey == key && (!chrRam || std::memcmp(mapping.tileData, tileData, 16) == 0);
}

int32_t confirmTileMapping(video& v, const tileListItem& item, int32_t image, int32_t x, int32_t y,
                           const float* brightness, bool asDefault) {
    tileGroup* group = packGroupMade(v, item.tileId);
    if (!group) return -1;
    int32_t index = -1;
    for (size_t i = 0; i < group->mappings.size(); ++i)
        if (matchesItem(group->mappings[i], item, v.packChrRam)) index = static_cast<int32_t>(i);
    if (index < 0) {
        tileMapping made;
        made.paletteKey = item.paletteKey;
        std::memcpy(made.tileData, item.tileData, 16);
        // Only the key and tile data are set here; the lines below fill in the image, position and
        // brightness.
        group->mappings.push_back(made);
        index = static_cast<int32_t>(group->mappings.size()) - 1;
    }
    tileMapping& mapping = group->mappings[size_t(index)];
    mapping.sourceIndex = image;
    mapping.x = x;
    mapping.y = y;
    // A null brightness leaves the existing value, or a new mapping's initial one.
    if (brightness) mapping.brightness = *brightness;
    if (asDefault) group->defaultIndex = index;
    else if (group->defaultIndex == index) group->defaultIndex = -1;
    return index;
}

size_t cancelTileMappings(video& v, const tileListItem& item) {
    tileGroup* group = packGroupOf(v, item.tileId);
    if (!group) return 0;
    const bool chrRam = v.packChrRam;
    return removeMappings(*group, [&](const tileMapping& m) { return matchesItem(m, item, chrRam); });
}

bool removePackImage(video& v, int32_t image) {
    // The image and pixel lists must have the same length, so erasing one entry from each keeps
    // them paired.
    if (image < 0 || size_t(image) >= v.packImages.size() || v.packImages.size() != v.packPixels.size()) return false;
    for (tileGroup& group : v.packGroups) {
        // Mappings onto the image are removed first, then later images' indices shift down:
        // removing image 2 deletes the mappings on 2 and turns 3 into 2 and 4 into 3.
        removeMappings(group, [image](const tileMapping& m) { return m.sourceIndex == image; });
        for (tileMapping& m : group.mappings)
            if (m.sourceIndex > image) --m.sourceIndex;
    }
    v.packImages.erase(size_t(image));
    v.packPixels.erase(size_t(image));
    return true;
}
