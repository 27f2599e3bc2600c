// The shaders on scenes written straight into the atlases, line arrays and vertex
// buffers, read back and checked against the colour rule.

#include <cmath>

#include "core/palette.h"
#include "tests/video/videoFixture.h"

namespace {

constexpr uint32_t transparentTexel = 0;

class shaderPicture : public videoFixture {
protected:
    static void setSlot(uint32_t* atlas, int slot, const uint32_t (&texels)[8]) {
        uint32_t* row = atlas + 4 * (slot / 64) * video::atlasWidth + 32 * (slot % 64);
        std::copy(texels, texels + 8, row);
    }
    static void solidSlot(uint32_t* atlas, int slot, uint32_t colour) {
        uint32_t texels[8];
        std::fill(texels, texels + 8, colour);
        setSlot(atlas, slot, texels);
    }
    static void writeQuad(float* out, int slot, int atlasHeight, bool flip, float brightness) {
        float uLeft = 32.0f * (slot % 64) / video::atlasWidth, uRight = uLeft + 8.0f / video::atlasWidth;
        const float vTop = 4.0f * (slot / 64) / atlasHeight, vBottom = vTop + 1.0f / atlasHeight;
        if (flip) std::swap(uLeft, uRight);
        const float corners[6][2] = {{uLeft, vTop},     {uRight, vTop},   {uRight, vBottom},
                                     {uRight, vBottom}, {uLeft, vBottom}, {uLeft, vTop}};
        for (const auto& c : corners) {
            *out++ = c[0];
            *out++ = c[1];
            *out++ = brightness;
        }
    }
    void setCell(int line, int cell, int slot, float brightness = 1.0f) {
        writeQuad(v->bgTexcoords + (line * 33 + cell) * 18, slot, video::bgAtlasHeight, false, brightness);
    }
    void setLine(int line, int slot, uint8_t flags, uint8_t xOffset = 0) {
        for (int cell = 0; cell < 33; ++cell) setCell(line, cell, slot);
        v->lineFlags[line] = flags;
        v->lineXOffsets[line] = xOffset;
    }
    void addSprite(int line, int x, int depth, int slot, bool flip = false) {
        int16_t* position = v->spritePositions + v->spriteQuadCount * 18;
        const int16_t l = static_cast<int16_t>(x), r = static_cast<int16_t>(x + 8);
        const int16_t t = static_cast<int16_t>(-line), b = static_cast<int16_t>(-line - 1);
        const int16_t corners[6][2] = {{l, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, t}};
        for (const auto& c : corners) {
            *position++ = c[0];
            *position++ = c[1];
            *position++ = static_cast<int16_t>(depth);
        }
        writeQuad(v->spriteTexcoords + v->spriteQuadCount * 18, slot, video::spriteAtlasHeight, flip, 1.0f);
        ++v->spriteQuadCount;
    }
    // Both atlases go up whole with the next frame.
    void uploadWholeAtlases() {
        v->bgUploadStart = v->bgCursor = v->spriteUploadStart = v->spriteCursor = 0;
        v->bgWrapped = v->spriteWrapped = true;
    }
};

class shaderColours : public shaderPicture, public testing::WithParamInterface<int> {};

// Slots 0-7 hold the 64 colours in order, every line has them from its fine-X scroll
// on, and the lines run through the 16 combinations of emphasis and greyscale under
// four brightnesses.
TEST_P(shaderColours, everyColourThroughEveryColourModeFollowsTheRule) {
    const int scale = GetParam();
    v->screenSizeMode = scale == 1 ? 0 : 1;
    openSession();
    for (int slot = 0; slot < 8; ++slot) {
        uint32_t texels[8];
        for (int i = 0; i < 8; ++i) texels[i] = v->palette[8 * slot + i];
        setSlot(v->bgAtlasPixels, slot, texels);
    }
    const float brightnesses[4] = {1.0f, 0.5f, 1.5f, 0.25f};
    for (int line = 0; line < 240; ++line) {
        for (int cell = 0; cell < 33; ++cell) setCell(line, cell, cell % 8, brightnesses[line / 60]);
        v->lineFlags[line] = static_cast<uint8_t>((line % 16) << 2 | 3);
        v->lineXOffsets[line] = static_cast<uint8_t>(line % 8);
    }
    uploadWholeAtlases();
    const std::vector<uint32_t> pixels = readBack(256 * scale, 240 * scale);
    ASSERT_EQ(pixels.size(), 256u * 240u * scale * scale);
    int wrong = 0;
    for (int y = 0; y < 240 * scale; ++y)
        for (int x = 0; x < 256 * scale; ++x) {
            const int line = y / scale, nesX = x / scale;
            const uint8_t flags = v->lineFlags[line];
            const uint32_t expected =
                applyColourRule(v->palette[(nesX + line % 8) % 64], brightnessFactor(brightnesses[line / 60]),
                                flags & 32, static_cast<uint8_t>(flags >> 2 & 7));
            const uint32_t got = pixels[static_cast<size_t>(y) * 256 * scale + x];
            if (got != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " instead of " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(windowScales, shaderColours, testing::Values(1, 2));

// At 300x200 many pixel centres fall on the edges between cells and lines; each such
// pixel still shows its own cell, never the texels beside or below the slot.
TEST_F(shaderPicture, aStretchedPictureShowsEveryCellWhole) {
    v->screenSizeMode = 3;
    v->customWidth = 300;
    v->customHeight = 200;
    openSession();
    const uint32_t background = v->palette[0x16], sprite = v->palette[0x30];
    solidSlot(v->bgAtlasPixels, 0, background);
    solidSlot(v->spriteAtlasPixels, 0, sprite);
    for (int line = 0; line < 240; ++line) {
        setLine(line, 0, 3);
        addSprite(line, 96, 1, 0);
        addSprite(line, 200, 11, 0);  // behind the opaque background: never seen
    }
    uploadWholeAtlases();
    const std::vector<uint32_t> pixels = readBack(300, 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const double nesX = (x + 0.5) * 256 / 300;
            // Pixels within a hair of the sprite's edges may go either way.
            if (std::abs(nesX - 96) < 0.01 || std::abs(nesX - 104) < 0.01) continue;
            const uint32_t expected = nesX > 96 && nesX < 104 ? sprite : background;
            if (pixels[static_cast<size_t>(y) * 300 + x] != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << ": " << pixels[y * 300 + x];
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(shaderPicture, leftMasksAndSpriteDepthsDecideWhichLayerShows) {
    openSession();
    const uint32_t opaqueA = v->palette[0x16], halfB = v->palette[0x2A];
    const uint32_t spriteP = v->palette[0x30], spriteQ = v->palette[0x21];
    solidSlot(v->bgAtlasPixels, 0, opaqueA);
    solidSlot(v->bgAtlasPixels, 1, transparentTexel);
    setSlot(v->bgAtlasPixels, 2, {halfB, halfB, halfB, halfB, 0, 0, 0, 0});
    solidSlot(v->spriteAtlasPixels, 0, spriteP);
    solidSlot(v->spriteAtlasPixels, 1, spriteQ);
    setSlot(v->spriteAtlasPixels, 2, {spriteQ, spriteQ, spriteQ, spriteQ, 0, 0, 0, 0});
    gSysMemory->backgroundColour = 0x0F;
    const uint32_t clear = v->palette[0x0F];

    setLine(20, 1, 3);  // transparent background
    addSprite(20, 10, 12, 0);
    addSprite(20, 14, 11, 1);  // behind sprites: the lower depth wins
    setLine(21, 1, 3);
    addSprite(21, 10, 3, 0);
    addSprite(21, 14, 2, 1);   // front sprites: the lower depth wins
    addSprite(21, 30, 8, 0);
    addSprite(21, 34, 11, 1);  // a front sprite covers a behind one of a lower slot
    setLine(22, 0, 3);         // opaque background
    addSprite(22, 10, 11, 0);  // hidden behind it
    addSprite(22, 30, 1, 1);   // over it
    setLine(23, 2, 3);         // background opaque on the left half of each cell
    addSprite(23, 16, 11, 0);
    setLine(24, 0, 2);         // background masked on the left, sprites not
    addSprite(24, 4, 1, 0);
    setLine(25, 0, 1);         // sprites masked on the left, background not
    addSprite(25, 4, 1, 0);
    setLine(26, 1, 3);
    addSprite(26, 40, 1, 2, true);  // flipped: the opaque half on the right
    setLine(27, 1, 3 | 4);          // emphasis red on the sprites too
    addSprite(27, 40, 1, 0);
    uploadWholeAtlases();

    const std::vector<uint32_t> pixels = readBack();
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 256 + x]; };
    struct pixelCase {
        int x, y;
        uint32_t colour;
    };
    const pixelCase cases[] = {
        {9, 20, clear},    {10, 20, spriteP}, {13, 20, spriteP}, {14, 20, spriteQ}, {21, 20, spriteQ},
        {22, 20, clear},   {10, 21, spriteP}, {14, 21, spriteQ}, {21, 21, spriteQ}, {30, 21, spriteP},
        {37, 21, spriteP}, {38, 21, spriteQ}, {41, 21, spriteQ}, {42, 21, clear},   {10, 22, opaqueA},
        {17, 22, opaqueA}, {30, 22, spriteQ}, {37, 22, spriteQ}, {38, 22, opaqueA}, {16, 23, halfB},
        {19, 23, halfB},   {20, 23, spriteP}, {23, 23, spriteP}, {24, 23, halfB},   {28, 23, clear},
        {0, 24, clear},    {3, 24, clear},    {4, 24, spriteP},  {11, 24, spriteP}, {12, 24, opaqueA},
        {3, 25, opaqueA},  {4, 25, opaqueA},  {7, 25, opaqueA},  {8, 25, spriteP},  {11, 25, spriteP},
        {40, 26, clear},   {43, 26, clear},   {44, 26, spriteQ}, {47, 26, spriteQ},
        {40, 27, applyColourRule(spriteP, fullBrightness, false, emphasisRedBit)},
        {48, 27, clear},  // the clear colour takes no emphasis
    };
    for (const pixelCase& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.colour) << "pixel " << c.x << "," << c.y << std::hex << " got " << at(c.x, c.y);
}

}  // namespace
