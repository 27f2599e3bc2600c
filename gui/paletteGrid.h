#pragma once
#include <cstdint>

#include <wx/image.h>

// The palette dialog's grid: NES colour n in column n mod 16 of row n div 16.
constexpr int paletteColumns = 16;
constexpr int paletteRows = 4;

struct paletteCell {
    int32_t column;
    int32_t row;
};

// The cell under a click at x, y on a grid of w x h pixels. A click on the far edge
// or beyond stays in the last column or row.
paletteCell paletteCellAt(int x, int y, int w, int h);

// The grid at w x h pixels, each colour filling its cell, the selected cell framed by
// a white outline with a black shadow below and to the right of each of its pixels.
// A cell too small for the frame goes without; an empty size gives no image.
wxImage paletteGridImage(const uint32_t palette[64], int w, int h, paletteCell selected);

// A palette entry: R<<24 | G<<16 | B<<8 | 0xFF.
inline uint32_t paletteEntry(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(red) << 24 | uint32_t(green) << 16 | uint32_t(blue) << 8 | 0xFF;
}
