#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A tile's three non-background colours, each the palette-RAM byte as stored: colour 1
// in bits 0-15, colour 2 in bits 16-23, colour 3 in bits 24-31.
using paletteKey = uint32_t;

// One replacement of the graphics pack, or one sighting of the pack-editor data.
struct tileMapping {
    int32_t sourceIndex = 0;  // image index of a replacement, screen index of a sighting
    uint32_t paletteKey = 0;
    uint8_t tileData[16] = {};  // CHR-RAM cartridges only: low plane, then high plane
    int32_t x = 0;              // in the image, or on the 256x240 screen
    int32_t y = 0;
    float brightness = 1.0f;    // replacements only
    uint8_t isBackground = 0;   // sightings only
};

// The mappings of one tile id. In the pack, defaultIndex names the default mapping (-1
// none); in the sighting tables it is 1 when the tile was first seen as a sprite, 0 as
// background.
struct tileGroup {
    std::vector<tileMapping> mappings;
    int32_t defaultIndex = -1;
    int32_t tileId = 0;
};

// One image of the graphics pack; its pixels live beside it in video::packPixels.
struct packImage {
    int32_t width = 0;
    int32_t height = 0;
    std::string fileName;  // inside the pack folder
};

// What saving the pack did: nothing failed, or what failed, in words for the user.
struct packSaveResult {
    std::string problem;
    explicit operator bool() const { return problem.empty(); }
};

// One tile recorded in the current frame for the pack editor.
struct screenTile {
    uint8_t isBackground = 0;
    int32_t tileId = 0;
    uint32_t paletteKey = 0;
    uint8_t tileData[16] = {};  // CHR-RAM cartridges only
    int32_t x = 0;  // background: column x 8 - fine X; sprite: the dot
    int32_t y = 0;  // the line
    std::string name;
};
