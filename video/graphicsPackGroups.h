#pragma once
#include <cstdint>
#include <vector>

#include "video/tileTypes.h"

// The group of a tile id in a table of groups with its per-tile-id index, appended
// (no mappings, the given defaultIndex) when the tile id has none yet.
inline tileGroup& groupOfTile(std::vector<tileGroup>& groups, int32_t* index, int32_t tileId, int32_t defaultIndex) {
    if (index[tileId] == -1) {
        index[tileId] = static_cast<int32_t>(groups.size());
        groups.emplace_back();
        groups.back().defaultIndex = defaultIndex;
        groups.back().tileId = tileId;
    }
    return groups[static_cast<size_t>(index[tileId])];
}
