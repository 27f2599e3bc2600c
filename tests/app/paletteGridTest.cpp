#include <gtest/gtest.h>

#include <cstdint>

#include "gui/paletteGrid.h"

namespace {

struct clickCase {
    const char* what;
    int x, y, w, h;
    int32_t column, row;
};

TEST(paletteGrid, aClickSelectsTheCellUnderItAndNeverOneOutsideTheGrid) {
    const clickCase cases[] = {
        {"top left", 0, 0, 320, 80, 0, 0},
        {"top right corner", 319, 0, 320, 80, 15, 0},
        {"lower half of the third row", 100, 55, 320, 80, 5, 2},
        {"upper half of the third row", 100, 41, 320, 80, 5, 2},
        {"last pixel", 319, 79, 320, 80, 15, 3},
        {"on the far edges", 320, 80, 320, 80, 15, 3},
        {"beyond them", 1000, 500, 320, 80, 15, 3},
        {"before the grid", -4, -1, 320, 80, 0, 0},
        {"truncated, not rounded", 6, 24, 100, 30, 0, 3},
        {"next column", 7, 7, 100, 30, 1, 0},
        {"a grid of no size", 5, 5, 0, 0, 0, 0},
    };
    for (const clickCase& c : cases) {
        const paletteCell cell = paletteCellAt(c.x, c.y, c.w, c.h);
        EXPECT_EQ(cell.column, c.column) << c.what;
        EXPECT_EQ(cell.row, c.row) << c.what;
    }
}

uint32_t testPalette[64];

void fillTestPalette() {
    for (int i = 0; i < 64; ++i) testPalette[i] = paletteEntry(uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t(i * 2 + 1));
}

void expectColour(const wxImage& image, int x, int y, uint32_t entry, const char* what) {
    EXPECT_EQ(image.GetRed(x, y), entry >> 24) << what << " at " << x << "," << y;
    EXPECT_EQ(image.GetGreen(x, y), (entry >> 16) & 0xFF) << what << " at " << x << "," << y;
    EXPECT_EQ(image.GetBlue(x, y), (entry >> 8) & 0xFF) << what << " at " << x << "," << y;
}

constexpr uint32_t white = 0xFFFFFFFF;
constexpr uint32_t black = 0x000000FF;

TEST(paletteGrid, eachColourFillsItsCellAndTheSelectedOneIsFramed) {
    fillTestPalette();
    // Cells of 10 x 10 pixels; the selection is column 6 of row 1, entry 22.
    const wxImage image = paletteGridImage(testPalette, 160, 40, {6, 1});
    ASSERT_TRUE(image.IsOk());
    ASSERT_EQ(image.GetSize(), wxSize(160, 40));
    ASSERT_TRUE(image.HasAlpha());
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x) ASSERT_EQ(image.GetAlpha(x, y), 255) << x << "," << y;
    for (int n = 0; n < 64; ++n) expectColour(image, (n % 16) * 10 + 5, (n / 16) * 10 + 5, testPalette[n], "centre");

    const int x0 = 60, y0 = 10;
    // White one pixel inside the left and top edges, two inside the right and bottom;
    // the top side's shadow, drawn after the right side, covers one pixel of it.
    for (int i = 0; i <= 8; ++i) {
        expectColour(image, x0, y0 + i, white, "left side");
        expectColour(image, x0 + i, y0, white, "top side");
        if (i != 1) expectColour(image, x0 + 8, y0 + i, white, "right side");
        expectColour(image, x0 + i, y0 + 8, white, "bottom side");
    }
    // The shadow diagonally below and to the right of the white pixels.
    for (int i = 1; i <= 7; ++i) {
        expectColour(image, x0 + 1, y0 + i, black, "left shadow");
        expectColour(image, x0 + i, y0 + 1, black, "top shadow");
        expectColour(image, x0 + 9, y0 + i + 1, black, "right shadow");
        expectColour(image, x0 + i + 1, y0 + 9, black, "bottom shadow");
    }
    expectColour(image, x0 + 2, y0 + 2, testPalette[22], "inside the frame");
    expectColour(image, x0 + 7, y0 + 7, testPalette[22], "inside the frame");
    // The toolkit's scaling may move a cell's edge by a pixel: these lie clear of the edges.
    expectColour(image, x0 - 2, y0 + 5, testPalette[21], "the cell to the left");
    expectColour(image, x0 + 12, y0 + 5, testPalette[23], "the cell to the right");
}

// Sizes that do not divide into 16 x 4, down to cells too small for a frame: the
// frame stays inside the image, or is left out.
TEST(paletteGrid, anyGridSizeDrawsInsideTheImage) {
    fillTestPalette();
    const struct {
        int w, h;
        bool framed;
    } sizes[] = {{100, 30, true}, {641, 289, true}, {32, 8, true}, {31, 8, false}, {20, 6, false},
                 {16, 4, false}, {1, 1, false}};
    for (const auto& size : sizes) {
        for (const paletteCell cell : {paletteCell{0, 0}, paletteCell{15, 3}, paletteCell{7, 2}}) {
            const wxImage image = paletteGridImage(testPalette, size.w, size.h, cell);
            ASSERT_TRUE(image.IsOk()) << size.w << "x" << size.h;
            EXPECT_EQ(image.GetSize(), wxSize(size.w, size.h));
            if (size.framed) {
                expectColour(image, cell.column * size.w / 16, cell.row * size.h / 4, white, "frame");
                continue;
            }
            // No colour of the test palette is white: any white pixel is a frame's.
            for (int y = 0; y < size.h; ++y)
                for (int x = 0; x < size.w; ++x)
                    ASSERT_FALSE(image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255)
                        << size.w << "x" << size.h << " at " << x << "," << y;
        }
    }
    EXPECT_FALSE(paletteGridImage(testPalette, 0, 10, {0, 0}).IsOk());
    EXPECT_FALSE(paletteGridImage(testPalette, 10, 0, {0, 0}).IsOk());
}

}  // namespace
