/*
 * Tests the picture path from colour rules to whole frames. The palette table, the colour rule and
 * the brightness factor are checked as plain functions. The pictureScene fixture installs a
 * softwarePicture as gRenderer and fills tiles, name tables and palettes through the PPU bus. Each
 * test then sets mask or scroll registers, steps one frame with drawFrame and reads back composed
 * pixels. The last test runs a homebrew ROM and checks a hash of its final picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/palette.h"
#include "core/softwarePicture.h"
#include "tests/core/ppuTestBench.h"
#include "tests/support/testRoms.h"
#include "tools/romtest/runner.h"

namespace {

// Masks the number to 0-63, so any byte indexes within the 64-entry default palette.
uint32_t colour(uint8_t number) { return defaultPalette[number & 63]; }

// Rounds the mean of the red, green and blue bytes by adding 1 before dividing by 3, and forces
// alpha to 0xFF. For example, grey 0x80 gives (128 + 128 + 128 + 1) / 3 = 128.
uint32_t grey(uint32_t rgba) {
    const uint32_t g = ((rgba >> 24) + ((rgba >> 16) & 0xFF) + ((rgba >> 8) & 0xFF) + 1) / 3;
    return g << 24 | g << 16 | g << 8 | 0xFF;
}

TEST(palette, builtInTableHoldsTheConsoleColours) {
    // Zeroed first, so any entry setDefaultPalette left unwritten would read 0 and fail.
    uint32_t table[64] = {};
    setDefaultPalette(table);
    EXPECT_EQ(table[0x00], 0x808080FFu);
    EXPECT_EQ(table[0x0D], 0x000000FFu);
    EXPECT_EQ(table[0x16], 0xFF2200FFu);
    EXPECT_EQ(table[0x20], 0xFEFEFFFFu);
    EXPECT_EQ(table[0x2D], 0x5E5E5EFFu);
    EXPECT_EQ(table[0x3F], 0x111111FFu);
}

TEST(colourRule, brightnessThenGreyscaleThenEmphasis) {
    struct ruleCase {
        uint32_t in;
        int32_t brightness;
        bool greyscale;
        uint8_t emphasis;
        uint32_t out;
    };
    // The expected values show each set emphasis bit scaling the other two channels by 12/16, with
    // the factors compounding. Red alone turns 0x80 green and blue into 128 x 12 / 16 = 0x60. With
    // all three bits (7), every channel is scaled twice to 72 = 0x48, and 0x01 truncates to 0.
    const ruleCase cases[] = {
        {0x808080FF, fullBrightness, false, 0, 0x808080FF},
        {0x0012B0FF, fullBrightness, true, 0, 0x414141FF},   // (0 + 18 + 176 + 1) / 3 = 65
        {0x808080FF, fullBrightness, false, emphasisRedBit, 0x806060FF},
        {0x808080FF, fullBrightness, false, emphasisRedBit | emphasisGreenBit, 0x606048FF},
        {0x808080FF, fullBrightness, false, 7, 0x484848FF},
        {0xFFFFFF80, 128, false, 0, 0x80808080},              // alpha kept
        {0x90FF10FF, 512, false, 0, 0xFFFF20FF},              // clamped to 255
        {0xFF0000FF, 128, true, emphasisBlueBit, 0x20202BFF}, // 128, then 43, then 43 x 12 / 16
        {0x010101FF, fullBrightness, false, 7, 0x000000FF},
    };
    for (const ruleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.in << " " << c.brightness << " " << c.greyscale << " "
                                        << int(c.emphasis));
        EXPECT_EQ(applyColourRule(c.in, c.brightness, c.greyscale, c.emphasis), c.out);
    }
}

// The 0.5 and 1/3 cases show factors in 1/256 steps, rounded to nearest (85.33 gives 85). Large
// values clamp at 16 x 256, while negatives and NaN clamp to 0.
TEST(colourRule, brightnessFactorsAreClampedAndRounded) {
    EXPECT_EQ(brightnessFactor(1.0f), fullBrightness);
    EXPECT_EQ(brightnessFactor(0.5f), 128);
    EXPECT_EQ(brightnessFactor(1.0f / 3.0f), 85);
    EXPECT_EQ(brightnessFactor(100.0f), 16 * 256);
    EXPECT_EQ(brightnessFactor(-1.0f), 0);
    EXPECT_EQ(brightnessFactor(std::nanf("")), 0);
}

// Tiles 1-3 are solid in colours 1-3, tile 4 opaque (colour 1) on its left half only.
class pictureScene : public ppuFixture {
protected:
    // The fixture owns the picture and only lends its pointer to gRenderer, so the picture must
    // outlive every frame drawn.
    void SetUp() override {
        ppuFixture::SetUp();
        picture = std::make_unique<softwarePicture>();
        gRenderer = picture.get();
        clearOam();
        setTile(0x10, 0xFF, 0x00);
        setTile(0x20, 0x00, 0xFF);
        setTile(0x30, 0xFF, 0xFF);
        setTile(0x40, 0xF0, 0x00);
        // Background palette 0 is 0F 16 2A 12 and sprite palette 0 is 0F 30 27 01. Sprite palette
        // 1's colour 1 is 0x21.
        const uint8_t palettes[32] = {0x0F, 0x16, 0x2A, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0x0F, 0x30, 0x27, 0x01, 0, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 32; ++i) ppuBusWrite(static_cast<uint16_t>(0x3F00 + i), palettes[i]);
        // The loop's write to $3F10 also lands on the clear colour on the console, so $3F00 is
        // written again last.
        ppuBusWrite(0x3F00, 0x0F);
        pixels.assign(softwarePicture::width * softwarePicture::height, 0);
    }
    void setColumn(uint16_t table, int column, uint8_t tile) {
        // Thirty rows of 32 tiles, so column is 0-31 and table is a name table base such as $2000.
        for (int row = 0; row < 30; ++row) ppuBusWrite(static_cast<uint16_t>(table + row * 32 + column), tile);
    }
    void scrollX(uint8_t x) {
        // Reading status resets the write toggle, so the next two writes are taken as X, then Y.
        p->readRegister(2);
        p->writeRegister(5, x);
        p->writeRegister(5, 0);
    }
    // One whole frame, then the picture as it stands.
    void drawFrame() {
        stepTo(0, 0);
        stepTo(240, 0);
        picture->compose(pixels.data());
    }
    // Row-major, with width pixels per line.
    uint32_t at(int x, int y) const { return pixels[y * softwarePicture::width + x]; }

    std::unique_ptr<softwarePicture> picture;
    std::vector<uint32_t> pixels;
};

TEST_F(pictureScene, fineScrollShiftsTheColumnsAndColumn32FillsTheRightEdge) {
    // With fine X 3, column c starts at x = 8c - 3. Column 0 spans x 0-4, column 1 spans 5-12, and
    // column 31 starts at 245. Column 32 fills 253-255 from the table at $2400.
    for (int c = 0; c < 32; ++c) setColumn(0x2000, c, (c & 1) ? 2 : 1);
    setColumn(0x2400, 0, 3);
    scrollX(3);
    // Mask 0x0A shows the background, including its leftmost 8 pixels.
    p->writeRegister(1, 0x0A);
    drawFrame();
    for (int y : {0, 100, 239}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(at(0, y), colour(0x16));
        EXPECT_EQ(at(4, y), colour(0x16));
        EXPECT_EQ(at(5, y), colour(0x2A));
        EXPECT_EQ(at(12, y), colour(0x2A));
        EXPECT_EQ(at(13, y), colour(0x16));
        EXPECT_EQ(at(252, y), colour(0x2A));  // column 31
        EXPECT_EQ(at(253, y), colour(0x12));  // column 32, from the next name table
        EXPECT_EQ(at(255, y), colour(0x12));
    }
}

TEST_F(pictureScene, leftColumnMasksShowTheClearColour) {
    setColumn(0x2000, 0, 1);
    setColumn(0x2000, 1, 1);
    setSprite(0, 49, 2, 0, 4);  // line 50, x 4-11
    // Mask 0x18 shows the background and sprites but hides both in x 0-7.
    p->writeRegister(1, 0x18);
    drawFrame();
    EXPECT_EQ(at(0, 10), colour(0x0F));
    EXPECT_EQ(at(7, 10), colour(0x0F));
    EXPECT_EQ(at(8, 10), colour(0x16));
    EXPECT_EQ(at(5, 50), colour(0x0F));  // sprite masked too
    EXPECT_EQ(at(8, 50), colour(0x27));
}

TEST_F(pictureScene, spritesOrderByDepthInFrontOfOrBehindTheBackground) {
    setColumn(0x2000, 3, 1);  // background opaque at x 24-31, transparent at 16-23
    setSprite(0, 99, 1, 0x20, 20);  // slot 0 behind the background: x 20-27
    setSprite(1, 99, 1, 0x01, 26);  // slot 1 in front, palette 1: x 26-33
    p->writeRegister(1, 0x1E);
    drawFrame();
    // Mask 0x1E shows everything everywhere. Tile 1 is colour 1, which is 0x30 in sprite palette 0
    // and 0x21 in palette 1.
    EXPECT_EQ(at(19, 100), colour(0x0F));
    EXPECT_EQ(at(20, 100), colour(0x30));  // behind, over a transparent background
    EXPECT_EQ(at(24, 100), colour(0x16));  // behind an opaque one
    // Overlap: the front sprite wins over the behind one though its slot is later.
    EXPECT_EQ(at(26, 100), colour(0x21));
    EXPECT_EQ(at(33, 100), colour(0x21));
    EXPECT_EQ(at(34, 100), colour(0x0F));
    EXPECT_EQ(at(33, 107), colour(0x21));
    EXPECT_EQ(at(33, 108), colour(0x0F));  // eight lines high
}

TEST_F(pictureScene, greyscaleAveragesTheChannels) {
    setColumn(0x2000, 2, 2);
    // Mask 0x0B adds the greyscale bit, which also greys the clear colour at x 40.
    p->writeRegister(1, 0x0B);
    drawFrame();
    EXPECT_EQ(at(16, 30), grey(colour(0x2A)));
    EXPECT_EQ(at(40, 30), grey(colour(0x0F)));
}

TEST_F(pictureScene, linesStartingWithTheBackgroundOffShowNoBackground) {
    setColumn(0x2000, 5, 3);
    setSprite(0, 119, 1, 0, 60);  // line 120, x 60-67
    p->writeRegister(1, 0x0A);
    drawFrame();
    EXPECT_EQ(at(40, 120), colour(0x12));
    // The cells kept from the last frame are not shown: their tiles may be gone.
    p->writeRegister(1, 0x00);
    drawFrame();
    EXPECT_EQ(at(40, 120), colour(0x0F));
    EXPECT_EQ(at(60, 120), colour(0x0F));
    // Background off with sprites on: the sprites over the clear colour.
    p->writeRegister(1, 0x16);
    drawFrame();
    EXPECT_EQ(at(40, 120), colour(0x0F));
    EXPECT_EQ(at(60, 120), colour(0x30));
}

TEST_F(pictureScene, emphasisAndGreyscaleTakeEffectFromTheLineTheyAreSetOn) {
    setColumn(0x2000, 2, 2);
    // The clear colour is 0x16 here, so it differs from the tile colour 0x2A.
    ppuBusWrite(0x3F00, 0x16);
    stepTo(0, 0);
    p->writeRegister(1, 0x0A);
    stepTo(100, 0);
    p->writeRegister(1, 0x0A | 0x20 | 0x80);  // emphasis red and blue
    stepTo(150, 0);
    p->writeRegister(1, 0x0A | 0x40 | 0x01);  // emphasis green, greyscale
    stepTo(240, 0);
    picture->compose(pixels.data());
    EXPECT_EQ(at(16, 99), colour(0x2A));
    EXPECT_EQ(at(16, 100), applyColourRule(colour(0x2A), fullBrightness, false, emphasisRedBit | emphasisBlueBit));
    EXPECT_EQ(at(16, 150), applyColourRule(colour(0x2A), fullBrightness, true, emphasisGreenBit));
    // The clear colour takes no emphasis, and greyscale as the PPU has it at the end.
    const uint32_t clear = applyColourRule(colour(0x16), fullBrightness, true, 0);
    EXPECT_EQ(at(40, 10), clear);
    EXPECT_EQ(at(40, 120), clear);
    EXPECT_EQ(at(40, 200), clear);
}

TEST(picture, thwaiteTitleScreen) {
    const std::string path = testRomPath("homebrew/thwaite/thwaite.nes");
    // The test is skipped when the ROM file is absent.
    REQUIRE_TEST_ROM(path);
    romOptions options;
    options.romPath = path;
    options.frames = 240;
    // Bit 3 is Start, pressed at frame 130.
    options.presses.push_back({130, 1 << 3});  // Start, past the licence screen
    options.keepPicture = true;
    const romRun run = runRom(options);
    ASSERT_EQ(run.frames, 240u);
    ASSERT_EQ(run.picture.size(), 256u * 240u);
    // Folds each pixel's four bytes, top byte first, into a 64-bit xor-then-multiply hash. Any
    // change to any pixel changes the expected value.
    uint64_t h = 1469598103934665603ull;
    for (uint32_t px : run.picture)
        for (int shift = 24; shift >= 0; shift -= 8) h = (h ^ ((px >> shift) & 0xFF)) * 1099511628211ull;
    EXPECT_EQ(h, 3197997089468589261ull);
    // The menu's arrow left of "1 Player" is a sprite; the corner is the background colour.
    EXPECT_EQ(run.picture[0], defaultPalette[0x0F]);
    int arrowPixels = 0;
    // Counts non-background pixels in a 16 x 16 box. More than four means something is drawn where
    // the arrow sits.
    for (int y = 140; y < 156; ++y)
        for (int x = 68; x < 84; ++x) arrowPixels += run.picture[y * 256 + x] != defaultPalette[0x0F];
    EXPECT_GT(arrowPixels, 4);
}

}  // namespace
