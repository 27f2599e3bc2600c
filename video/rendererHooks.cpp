#include <utility>

#include "core/globals.h"
#include "core/ppu.h"
#include "core/sysMemory.h"
#include "video/video.h"

namespace {

// Palette p's three colours (0-3 background, 4-7 sprites) as the palette RAM stores them.
paletteKey keyOfPalette(int p) {
    const uint8_t* colours = gSysMemory->paletteRam + 4 * p;
    return static_cast<paletteKey>(colours[1]) | static_cast<paletteKey>(colours[2]) << 16 |
           static_cast<paletteKey>(colours[3]) << 24;
}

// The six vertices of a quad, top-left, top-right, bottom-right, bottom-right,
// bottom-left, top-left: their u, v and brightness.
void writeQuadTexcoords(float* out, float uLeft, float uRight, float vTop, float vBottom, float brightness) {
    const float corners[6][2] = {{uLeft, vTop},     {uRight, vTop},    {uRight, vBottom},
                                 {uRight, vBottom}, {uLeft, vBottom},  {uLeft, vTop}};
    for (const auto& c : corners) {
        *out++ = c[0];
        *out++ = c[1];
        *out++ = brightness;
    }
}

}  // namespace

void video::beginFrame() {
    if (recordMode != 2) {
        frameNewTiles.clear();
        frameAllTiles.clear();
    }
    spriteQuadCount = 0;
    // Pack edits and settings change between emulation passes; a frame is drawn from
    // one cache state.
    emptyStaleTileCache();
    lastBgSlot = bgSlotCount;
}

void video::beginLine(uint16_t line) {
    const ppu& p = *gPpu;
    lineFlags[line] = static_cast<uint8_t>(p.bgLeft | p.spritesLeft << 1 | p.emphasisRed << 2 |
                                           p.emphasisGreen << 3 | p.emphasisBlue << 4 | p.greyscale << 5);
    // A line that starts with the background off shows the clear colour, not the cells
    // it kept from an earlier frame (their slots may hold other tiles by now).
    lineXOffsets[line] = p.bgOn ? p.fineX : 255;
    // The line's first background lookup searches the cache.
    lastBgSlotValid = false;
}

void video::writeBackgroundCell(uint16_t line, int cell) {
    const ppu& p = *gPpu;
    const tileLocation at = lookupTile(true, p.lineTileIds[cell], p.fineY, keyOfPalette(p.linePalettes[cell] & 3),
                                       p.linePatterns[cell][0], p.linePatterns[cell][1], p.lineChrAddresses[cell]);
    writeQuadTexcoords(bgTexcoords + (line * cellsPerLine + cell) * 18, static_cast<float>(at.x) / atlasWidth,
                       static_cast<float>(at.x + 8 * at.scale) / atlasWidth,
                       static_cast<float>(at.y) / bgAtlasHeight,
                       static_cast<float>(at.y + at.scale) / bgAtlasHeight, at.brightness);
}

void video::emitBackgroundTile(uint16_t line, uint8_t column) {
    const ppu& p = *gPpu;
    if (!p.bgOn) {
        lineXOffsets[line] = 255;
        return;
    }
    writeBackgroundCell(line, column);
    // The tile under the right edge at a fine-X scroll: the PPU has fetched it by now.
    if (column == 31) writeBackgroundCell(line, 32);
    // A tile is recorded on the line that shows its top row.
    if (p.fineY == 0)
        recordTile(true, p.lineTileIds[column], keyOfPalette(p.linePalettes[column] & 3),
                   p.lineChrAddresses[column], column * 8 - p.fineX, line);
}

void video::emitSpriteRow(uint16_t line, uint16_t dot, uint8_t slot) {
    const ppu& p = *gPpu;
    const uint8_t* sprite = p.lineSprites[slot];
    const uint8_t attributes = sprite[2];
    const paletteKey key = keyOfPalette(4 + (attributes & 3));
    if (p.spriteRows[slot] < p.spriteHeight && p.spritesOn && spriteQuadCount < maxSpriteQuads) {
        const tileLocation at = lookupTile(false, p.spriteTileIds[slot], p.spriteRows[slot], key,
                                           p.spritePatterns[slot][0], p.spritePatterns[slot][1],
                                           p.spriteChrAddresses[slot]);
        const int16_t depth = static_cast<int16_t>(((attributes & 0x20) ? 11 : 1) + slot);
        const int16_t left = static_cast<int16_t>(dot), right = static_cast<int16_t>(dot + 8);
        const int16_t top = static_cast<int16_t>(-line), bottom = static_cast<int16_t>(-line - 1);
        const int16_t corners[6][2] = {{left, top},     {right, top},   {right, bottom},
                                       {right, bottom}, {left, bottom}, {left, top}};
        int16_t* position = spritePositions + spriteQuadCount * 18;
        for (const auto& c : corners) {
            *position++ = c[0];
            *position++ = c[1];
            *position++ = depth;
        }
        float uLeft = static_cast<float>(at.x) / atlasWidth;
        float uRight = static_cast<float>(at.x + 8 * at.scale) / atlasWidth;
        float vTop = static_cast<float>(at.y) / spriteAtlasHeight;
        float vBottom = static_cast<float>(at.y + at.scale) / spriteAtlasHeight;
        if (attributes & 0x40) std::swap(uLeft, uRight);
        // The PPU flipped the console's row already; this reverses the rows of a
        // high-resolution one.
        if (attributes & 0x80) std::swap(vTop, vBottom);
        writeQuadTexcoords(spriteTexcoords + spriteQuadCount * 18, uLeft, uRight, vTop, vBottom, at.brightness);
        ++spriteQuadCount;
    }
    if (!p.spritesOn || sprite[0] == 255) return;
    const uint8_t row = p.spriteRows[slot];
    const bool firstScreenRow = (attributes & 0x80) ? (row == 7 || row == 15) : (row == 0 || row == 8);
    if (firstScreenRow) recordTile(false, p.spriteTileIds[slot], key, p.spriteChrAddresses[slot], dot, line);
}
