#include "gui/paletteGrid.h"

#include <algorithm>

namespace {

int32_t cellIndex(int position, int extent, int cells) {
    if (extent <= 0) return 0;
    const double cell = position * static_cast<double>(cells) / extent;
    return static_cast<int32_t>(std::clamp(cell, 0.0, cells - 1.0));
}

}  // namespace

paletteCell paletteCellAt(int x, int y, int w, int h) {
    return {cellIndex(x, w, paletteColumns), cellIndex(y, h, paletteRows)};
}

wxImage paletteGridImage(const uint32_t palette[64], int w, int h, paletteCell selected) {
    if (w <= 0 || h <= 0) return wxImage();
    wxImage image(paletteColumns, paletteRows);
    image.InitAlpha();
    for (int i = 0; i < paletteRows; ++i) {
        for (int k = 0; k < paletteColumns; ++k) {
            const uint32_t entry = palette[i * paletteColumns + k];
            image.SetRGB(k, i, entry >> 24, (entry >> 16) & 0xFF, (entry >> 8) & 0xFF);
            image.SetAlpha(k, i, 255);
        }
    }
    image.Rescale(w, h, wxIMAGE_QUALITY_NEAREST);

    const int x0 = selected.column * w / paletteColumns;
    const int y0 = selected.row * h / paletteRows;
    const int cw = w / paletteColumns;
    const int ch = h / paletteRows;
    // The frame's far side lies two pixels inside the cell: a narrower cell has no room.
    if (cw < 2 || ch < 2) return image;
    auto white = [&image](int x, int y) { image.SetRGB(x, y, 255, 255, 255); };
    auto black = [&image](int x, int y) { image.SetRGB(x, y, 0, 0, 0); };
    for (int y = y0; y <= y0 + ch - 2; ++y) {
        white(x0, y);
        white(x0 + cw - 2, y);
        black(x0 + 1, y + 1);
        black(x0 + cw - 1, y + 1);
    }
    for (int x = x0; x <= x0 + cw - 2; ++x) {
        white(x, y0);
        white(x, y0 + ch - 2);
        black(x + 1, y0 + 1);
        black(x + 1, y0 + ch - 1);
    }
    return image;
}
