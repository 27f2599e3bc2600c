/*
 * Plain functions for the graphics pack editor's drawing. They fit an image into a panel, outline
 * tiles, decode NES-style 2-bit tile patterns into RGBA pixels and map panel clicks back to tile
 * positions. fittedSize and snapImageClick both decide with fitsWidth, so a click is mapped back
 * by the same choice of side the drawing used. A tile is drawn by chaining three calls:
 * tilePattern fetches 16 bytes, tilePixels turns them into 64 pixels, and drawTilePixels writes
 * those into an image.
 */
#include "gui/packEditorDrawing.h"

#include <cstring>

#include "core/cartridge.h"
#include "video/palettes.h"

namespace {

// The test of the fit, shared by drawing and clicking: true when the width fits.
bool fitsWidth(const wxSize& panel, const wxSize& image) {
    // Whole-number quotients. For example, a 400x200 panel gives 2 and a 256x240 image gives 1;
    // since 2 < 1 is false, the height is fitted.
    return panel.x / panel.y < image.x / image.y;
}

bool hasArea(const wxSize& size) { return size.x > 0 && size.y > 0; }

void setPixel(wxImage& image, int x, int y, const wxColour& colour) {
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return;
    image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
    if (image.HasAlpha()) image.SetAlpha(x, y, wxIMAGE_ALPHA_OPAQUE);
}

void drawRow(wxImage& image, int y, int left, int right, const wxColour& colour) {
    for (int x = left; x < right; ++x) setPixel(image, x, y, colour);
}

void drawColumn(wxImage& image, int x, int top, int bottom, const wxColour& colour) {
    for (int y = top; y < bottom; ++y) setPixel(image, x, y, colour);
}

}  // namespace

wxSize fittedSize(const wxSize& panel, const wxSize& image) {
    if (!hasArea(panel) || !hasArea(image)) return wxSize();
    // The fitted side is at most the panel's width plus its height: no overflow below.
    wxSize fitted;
    if (fitsWidth(panel, image)) {
        fitted.x = panel.x;
        // The product is taken in 64 bits, so a large image dimension times a large panel
        // dimension cannot overflow an int before the division.
        fitted.y = static_cast<int>(int64_t(image.y) * panel.x / image.x);
    } else {
        fitted.y = panel.y;
        fitted.x = static_cast<int>(int64_t(image.x) * panel.y / image.y);
    }
    // Division can round a side to zero. For example, a 1000x1 image in a 10x10 panel fits the
    // width at 10, and its height becomes 1*10/1000 = 0, so the result is empty.
    return hasArea(fitted) ? fitted : wxSize();
}

wxImage fitImage(const wxImage& image, const wxSize& panel) {
    if (!image.IsOk()) return wxImage();
    const wxSize fitted = fittedSize(panel, image.GetSize());
    if (!hasArea(fitted)) return wxImage();
    return image.Scale(fitted.x, fitted.y, wxIMAGE_QUALITY_NEAREST);
}

outlineColours outlineColoursOf(size_t selectionIndex) {
    if (selectionIndex == 0) return {wxColour(255, 127, 0), wxColour(0, 127, 255)};
    return {wxColour(255, 255, 255), wxColour(0, 0, 0)};
}

void drawOutline(wxImage& image, int left, int top, int width, int height, const outlineColours& colours) {
    const int right = left + width;
    const int bottom = top + height;
    // Shadows are drawn first, so the main frame covers them wherever the two overlap.
    drawRow(image, top + 1, left, right, colours.shadow);
    drawRow(image, bottom + 1, left, right, colours.shadow);
    drawColumn(image, left + 1, top, bottom, colours.shadow);
    drawColumn(image, right + 1, top, bottom, colours.shadow);
    drawRow(image, top, left, right, colours.main);
    drawRow(image, bottom, left, right, colours.main);
    drawColumn(image, left, top, bottom, colours.main);
    drawColumn(image, right, top, bottom, colours.main);
}

bool snapImageClick(const wxSize& panel, const wxSize& image, int packScale, const wxPoint& click, wxPoint& at) {
    if (!hasArea(panel) || !hasArea(image) || packScale <= 0 || click.x < 0 || click.y < 0) return false;
    // Image pixels per panel pixel along the fitted side. For example, a 256x240 image in a
    // 512x480 panel fits the height, so the ratio is 240/480 = 0.5. A click at (100, 50) becomes
    // (50, 25), which snaps to (48, 24) at pack scale 1.
    const float ratio = fitsWidth(panel, image) ? float(image.x) / float(panel.x) : float(image.y) / float(panel.y);
    const int tile = 8 * packScale;
    int x = static_cast<int>(float(click.x) * ratio);
    int y = static_cast<int>(float(click.y) * ratio);
    x -= x % tile;
    y -= y % tile;
    // A click past the fitted image's edge maps beyond the image and is rejected.
    if (x >= image.x || y >= image.y) return false;
    at = wxPoint(x, y);
    return true;
}

bool tilePattern(const cartridge* game, bool chrRam, int32_t tileId, const uint8_t* tileData, uint8_t pattern[16]) {
    if (chrRam) {
        // A CHR-RAM tile comes only from the recorded data; tileId is not used on this path.
        if (!tileData) return false;
        std::memcpy(pattern, tileData, 16);
        return true;
    }
    // The tile's 16 bytes must lie wholly inside the CHR ROM. For example, 8192 bytes hold tiles 0
    // to 511; tile 511 ends exactly at 8192, and tile 512 is rejected.
    if (!game || !game->loaded || tileId < 0 || size_t(tileId) * 16 + 16 > game->chrRom.size()) return false;
    std::memcpy(pattern, game->chrRom.data() + size_t(tileId) * 16, 16);
    return true;
}

void tilePixels(const uint8_t pattern[16], paletteKey key, const uint32_t palette[64], uint32_t pixels[64]) {
    // Value 0 stays fully transparent. For the others, OR with 0xFF sets the alpha byte to opaque,
    // and & 63 keeps the index inside the 64-entry palette.
    const uint32_t colours[4] = {0, palette[keyColour1(key) & 63] | 0xFF, palette[keyColour2(key) & 63] | 0xFF,
                                 palette[keyColour3(key) & 63] | 0xFF};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int bit = 7 - c;
            // The high plane supplies bit 1 and the low plane bit 0, and the leftmost pixel comes
            // from bit 7. For example, pattern[0] = 0x80 with pattern[8] = 0x80 gives value 3 at
            // pixel (0, 0).
            pixels[r * 8 + c] = colours[(pattern[r + 8] >> bit & 1) << 1 | (pattern[r] >> bit & 1)];
        }
}

void drawTilePixels(wxImage& image, int left, int top, const uint32_t pixels[64]) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int x = left + c, y = top + r;
            if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) continue;
            const uint32_t p = pixels[r * 8 + c];
            // Unpacks R<<24 | G<<16 | B<<8 | A into its channels; the alpha byte is written with
            // SetAlpha.
            image.SetRGB(x, y, p >> 24, p >> 16 & 0xFF, p >> 8 & 0xFF);
            image.SetAlpha(x, y, p & 0xFF);
        }
}
