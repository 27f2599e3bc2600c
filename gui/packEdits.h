#pragma once
#include <cstddef>
#include <cstdint>

#include "gui/tileListItem.h"
#include "video/tileTypes.h"

class video;

// The editors' changes to the graphics pack model, as plain functions of the model.
// Every index from the model or a list is checked before it selects anything.

// The pack group of a tile id, or null (no pack loaded, id out of range, no group).
const tileGroup* packGroupOf(const video& v, int32_t tileId);
tileGroup* packGroupOf(video& v, int32_t tileId);
// The group of a tile id, appended when the tile has none; null for an id the loaded
// pack does not know.
tileGroup* packGroupMade(video& v, int32_t tileId);

// Whether a mapping replaces a tile seen in a palette: the same key and, on a CHR-RAM
// game, the same 16 bytes of tile data.
bool mappingMatches(const tileMapping& mapping, paletteKey key, const uint8_t* tileData, bool chrRam);

// Removes the matching mappings of a group, keeping its default on the same mapping
// (or none when that one goes); the number removed.
template <class predicate>
size_t removeMappings(tileGroup& group, predicate matches) {
    size_t removed = 0;
    for (size_t i = 0; i < group.mappings.size();) {
        if (!matches(group.mappings[i])) {
            ++i;
            continue;
        }
        const int32_t index = static_cast<int32_t>(i);
        if (group.defaultIndex == index) group.defaultIndex = -1;
        else if (group.defaultIndex > index) --group.defaultIndex;
        group.mappings.erase(group.mappings.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
    }
    return removed;
}

// "Confirm selection" for one tile: the last mapping that matches the item is moved to
// (x, y) of image r, else one is appended; brightness only when given. The default
// is set to it, or cleared when it named it. The mapping's index in its group, or -1
// when the tile's id is unknown to the pack.
int32_t confirmTileMapping(video& v, const tileListItem& item, int32_t image, int32_t x, int32_t y,
                           const float* brightness, bool asDefault);
// "Cancel selection" for one tile: its matching mappings removed; their number.
size_t cancelTileMappings(video& v, const tileListItem& item);
// "Remove": image r and its pixels go, with every mapping onto it; later images'
// mappings are renumbered. False when there is no image r.
bool removePackImage(video& v, int32_t image);
