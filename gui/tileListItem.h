#pragma once
#include <cstdint>

// The client data of one entry of a tile list: the tile id of the group the entry was
// made from and a copy of a mapping's fields (all but isBackground).
struct tileListItem {
    int32_t tileId = 0;
    int32_t sourceIndex = 0;  // a sighting's screen, or a pack mapping's image
    uint32_t paletteKey = 0;
    uint8_t tileData[16] = {};
    int32_t x = 0;
    int32_t y = 0;
    float brightness = 1.0f;
};
