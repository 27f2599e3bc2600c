#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gui/tileListItem.h"
#include "video/tileTypes.h"

class video;

// What the batch-mapping dialog lists and what "Add mappings" does to the pack model.

// The pack's mappings in an image, by ascending tile id and, within a tile, in the
// group's order.
std::vector<tileListItem> imageMappingItems(const video& v, int32_t image);
// The first sightings of a tile id in their order, as items of that tile id.
std::vector<tileListItem> firstSightingItems(const video& v, int32_t tileId);
// A mapping's entry in the first-tile list: tile id, palette key, brightness in per
// cent ("18,0f,16,30,100%").
std::string mappingItemText(const tileListItem& item);

struct batchRequest {
    tileListItem first;   // the first tile, a mapping of the source image
    tileListItem last;    // the last tile
    paletteKey key;       // the new palette
    int32_t targetImage;  // index in packImages
    int32_t x, y;         // the new position of the first tile
    float brightness;     // 1.0 = full
};

// For every tile id from the first to the last: a mapping in the new palette at the
// new position plus the tile's offset from the first, copied from the tile's last
// mapping in the first's palette (in any image). It replaces the tile's mapping in the
// new palette, if it has one; tiles without a source or with a negative position are
// skipped. Returns how many mappings were added or replaced.
int addBatchMappings(video& v, const batchRequest& request);
