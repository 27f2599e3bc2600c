/*
 * Maps between an image's pixels and the area it is drawn at in a panel, and draws tile outlines
 * onto images. fittedSize sets the scale that fittedWithOutlines draws at, and panelToImagePixel
 * inverts it. Both compare aspect ratios with the same integer quotients, so they pick the same
 * side to fit. Outlines are drawn one pixel at a time through paint, which skips pixels outside
 * the image.
 */
#include "gui/packEditorGeometry.h"

#include <cmath>

wxSize fittedSize(const wxSize& image, const wxSize& panel) {
    if (image.x <= 0 || image.y <= 0 || panel.x <= 0 || panel.y <= 0) return wxSize(0, 0);
    wxSize fitted;
    // Integer quotients: a 512 x 240 image in a 256 x 256 panel compares 2 > 1, so it fits to the
    // width, giving 256 x (256 * 240 / 512) = 256 x 120.
    if (image.x / image.y > panel.x / panel.y)
        fitted = wxSize(panel.x, static_cast<int>(int64_t(panel.x) * image.y / image.x));
    else
        fitted = wxSize(static_cast<int>(int64_t(panel.y) * image.x / image.y), panel.y);
    // A very flat or thin image can lose a side: 1000 x 1 in a 100 x 100 panel gives 100 x 0,
    // reported as 0 x 0.
    return fitted.x > 0 && fitted.y > 0 ? fitted : wxSize(0, 0);
}

bool panelToImagePixel(const wxPoint& point, const wxSize& panel, const wxSize& image, wxPoint& pixel) {
    if (image.x <= 0 || image.y <= 0 || panel.x <= 0 || panel.y <= 0) return false;
    // Image pixels per panel pixel along the fitted side: a 512-wide image fitted to 256 panel
    // pixels gives 2, so point (10, 5) maps to pixel (20, 10).
    const float ratio = image.x / image.y > panel.x / panel.y ? float(image.x) / float(panel.x)
                                                              : float(image.y) / float(panel.y);
    // No offset is subtracted: the point is measured from the panel's top-left corner, where the
    // fitted picture starts.
    pixel = wxPoint(static_cast<int>(std::trunc(point.x * ratio)), static_cast<int>(std::trunc(point.y * ratio)));
    return true;
}

int32_t snapToTile(int32_t position, int packScale) {
    const int32_t side = 8 * (packScale > 0 ? packScale : 1);
    // The remainder is negative for negative positions, and adding the side rounds down: with side
    // 16, -5 % 16 is -5, the offset becomes 11, and the result is -16.
    const int32_t offset = position % side;
    return position - (offset < 0 ? offset + side : offset);
}

namespace {

void paint(wxImage& image, int x, int y, const wxColour& colour) {
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return;
    image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
    // Pixels painted onto an image with alpha become opaque.
    if (image.HasAlpha()) image.SetAlpha(x, y, 255);
}

// The frame of a tile moved by (shift, shift): its rows over the tile's columns, its
// columns over the tile's rows.
void paintFrame(wxImage& image, const wxRect& tile, int shift, const wxColour& colour) {
    // right and bottom lie one past the tile's last pixel, so the frame's right and bottom edges
    // fall just outside the tile.
    const int right = tile.x + tile.width, bottom = tile.y + tile.height;
    for (int x = tile.x; x < right; ++x) {
        paint(image, x, tile.y + shift, colour);
        paint(image, x, bottom + shift, colour);
    }
    for (int y = tile.y; y < bottom; ++y) {
        paint(image, tile.x + shift, y, colour);
        paint(image, right + shift, y, colour);
    }
}

}  // namespace

void drawTileOutline(wxImage& image, const wxRect& tile, const wxColour& main, const wxColour& shadow) {
    // The shadow is painted first, so the main colour wins wherever the two frames overlap.
    paintFrame(image, tile, 1, shadow);
    paintFrame(image, tile, 0, main);
}

wxImage fittedWithOutlines(const wxImage& image, const wxSize& panel, const std::vector<wxRect>& tiles) {
    if (!image.IsOk()) return wxImage();
    const wxSize source = image.GetSize();
    const wxSize fitted = fittedSize(source, panel);
    if (fitted.x == 0) return wxImage();
    wxImage shown = image.Scale(fitted.x, fitted.y, wxIMAGE_QUALITY_NORMAL);
    // The result always has an alpha plane, so paint makes the outline pixels opaque.
    if (!shown.HasAlpha()) shown.InitAlpha();
    for (const wxRect& tile : tiles) {
        // Tiles with no width or height get no outline.
        if (tile.width <= 0 || tile.height <= 0) continue;
        // Tile coordinates are scaled from source to fitted pixels by integer division: a 512-wide
        // source fitted to 256 maps x 64 to 32 and width 16 to 8.
        const int64_t left = int64_t(fitted.x) * tile.x / source.x, top = int64_t(fitted.y) * tile.y / source.y;
        const int64_t width = int64_t(fitted.x) * tile.width / source.x;
        const int64_t height = int64_t(fitted.y) * tile.height / source.y;
        // Kept in 64 bits until it is known to touch the picture: far positions would overflow.
        if (left + width >= fitted.x || top + height >= fitted.y || left + width < 0 || top + height < 0) continue;
        drawTileOutline(shown, wxRect(int(left), int(top), int(width), int(height)), *wxWHITE, *wxBLACK);
    }
    return shown;
}
