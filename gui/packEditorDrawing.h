#pragma once
#include <cstdint>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include "video/tileTypes.h"

class cartridge;

// What the graphics pack editor and the batch-mapping dialog draw, as plain functions
// of sizes and pixels, so the panels and the tests share one rule.

// The size an image is shown at in a panel. The test compares whole-number quotients,
// not true ratios (a 256x240 image in a 310x300 panel fits the height and is cut off
// on the right), and a click is mapped back by the same test. Empty when the panel or
// the image has no area, or the fitted image would have none.
wxSize fittedSize(const wxSize& panel, const wxSize& image);
// The image scaled to fittedSize by pixel replication; invalid when that is empty.
wxImage fitImage(const wxImage& image, const wxSize& panel);

// The first selected tile is outlined in orange with a blue shadow, the others in
// white with a black shadow.
struct outlineColours {
    wxColour main;
    wxColour shadow;
};
outlineColours outlineColoursOf(size_t selectionIndex);
// A tile's frame on its edges, over a shadow one pixel right and down; pixels outside
// the image are skipped one by one, and every pixel drawn is opaque.
void drawOutline(wxImage& image, int left, int top, int width, int height, const outlineColours& colours);

// A click on a panel showing the image fitted: the image pixel under it, snapped down
// to the tile grid of the pack scale (8 x packScale). False when the click lies beyond
// the image or nothing is shown.
bool snapImageClick(const wxSize& panel, const wxSize& image, int packScale, const wxPoint& click, wxPoint& at);

// The 16 pattern bytes of a tile (8 of the low plane, then 8 of the high plane): from
// the CHR ROM of a loaded cartridge, or the tile data a CHR-RAM game recorded. False
// when the cartridge holds no such tile.
bool tilePattern(const cartridge* game, bool chrRam, int32_t tileId, const uint8_t* tileData, uint8_t pattern[16]);
// A tile's 64 pixels, R<<24 | G<<16 | B<<8 | A: value 0 transparent black, values 1-3
// opaque in the palette entries of the key's colours (low six bits).
void tilePixels(const uint8_t pattern[16], paletteKey key, const uint32_t palette[64], uint32_t pixels[64]);
// The 64 pixels at (left, top) of an image with an alpha channel; outside pixels skipped.
void drawTilePixels(wxImage& image, int left, int top, const uint32_t pixels[64]);
