#pragma once
#include <cstdint>
#include <vector>

#include <wx/image.h>

#include "video/tileTypes.h"

class cartridge;
class video;

// "Auto generate": the recorded tiles that have no replacement yet, drawn from their
// own NES pixels into new pack images, with the mappings that name them.

struct generatedMapping {
    int32_t tileId;
    tileMapping mapping;  // its position already scaled by packScale; sourceIndex set when added
};

// One image in NES pixels (with an alpha channel), before it is scaled by packScale.
struct generatedImage {
    wxImage image;
    std::vector<generatedMapping> mappings;
};

// Screen mode: a transparent 256x240 image of the screen's tiles first seen as
// background, at their screen places, leaving out tiles with a default or a mapping
// of their palette and tiles reaching past the screen's edges.
generatedImage generateScreenImage(const video& v, const cartridge* game, int32_t screen);
// All mode: opaque black 128x128 sheets of 256 cells, one cell per first sighting of a
// tile without a default and without a mapping of its palette.
std::vector<generatedImage> generateTileSheets(const video& v, const cartridge* game);
