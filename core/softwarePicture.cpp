#include "core/softwarePicture.h"

#include <algorithm>
#include <cstring>

#include "core/globals.h"
#include "core/palette.h"
#include "core/ppu.h"
#include "core/sysMemory.h"

namespace {

constexpr uint8_t flagBgLeft = 1, flagSpritesLeft = 2;
// Bits 2-5 of a line's flags: emphasis red, green, blue, then greyscale.
constexpr int colourModes = 16;

// Colour number to RGBA under one line's colour mode, with transparent (and every
// number above 63) as the clear colour. Built when a line first needs it.
struct colourTables {
    uint32_t colours[colourModes][256];
    bool built[colourModes] = {};
    uint32_t clear = 0;

    const uint32_t* forMode(int mode) {
        if (!built[mode]) {
            uint32_t* table = colours[mode];
            std::fill(table + 64, table + 256, clear);
            for (int c = 0; c < 64; ++c)
                table[c] = applyColourRule(defaultPalette[c], fullBrightness, mode & 8, static_cast<uint8_t>(mode & 7));
            built[mode] = true;
        }
        return colours[mode];
    }
};

// Rows are built in a 64-bit word whose byte i is pixel i in memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel rows assume a little-endian machine");

// Byte i of entry b holds bit 7 - i of b: one plane of a pattern row as eight 0/1
// bytes, pixels left to right.
struct spreadTable {
    uint64_t bits[256];
    spreadTable() {
        for (int b = 0; b < 256; ++b) {
            bits[b] = 0;
            for (int i = 0; i < 8; ++i) bits[b] |= static_cast<uint64_t>(b >> (7 - i) & 1) << (8 * i);
        }
    }
    uint64_t operator[](uint8_t b) const { return bits[b]; }
};
const spreadTable spreadBits;

}  // namespace

softwarePicture::softwarePicture() {
    std::memset(lineFlags, 0, sizeof lineFlags);
    std::memset(lineXOffsets, 255, sizeof lineXOffsets);
    std::memset(cells, transparent, sizeof cells);
}

void softwarePicture::beginFrame() { spriteRowCount = 0; }

void softwarePicture::beginLine(uint16_t line) {
    const ppu& p = *gPpu;
    lineFlags[line] = static_cast<uint8_t>(p.bgLeft | p.spritesLeft << 1 | p.emphasisRed << 2 |
                                           p.emphasisGreen << 3 | p.emphasisBlue << 4 | p.greyscale << 5);
    // A line that starts with the background off shows the clear colour, not the
    // cells it kept from an earlier frame (they may stand for other tiles by now).
    lineXOffsets[line] = p.bgOn ? p.fineX : 255;
}

void softwarePicture::storeCell(uint16_t line, int cell, int column) {
    const ppu& p = *gPpu;
    const uint8_t* palette = gSysMemory->paletteRam + 4 * (p.linePalettes[column] & 3);
    // Per byte one of the four masks is 1, so each product stays inside its byte.
    const uint64_t low = spreadBits[p.linePatterns[column][0]], high = spreadBits[p.linePatterns[column][1]];
    const uint64_t both = low & high;
    const uint64_t none = ~(low | high) & 0x0101010101010101u;
    const uint64_t row = none * transparent + (low ^ both) * (palette[1] & 63) + (high ^ both) * (palette[2] & 63) +
                         both * (palette[3] & 63);
    std::memcpy(cells[line][cell], &row, 8);
}

void softwarePicture::emitBackgroundTile(uint16_t line, uint8_t column) {
    if (!gPpu->bgOn) {
        lineXOffsets[line] = 255;
        return;
    }
    storeCell(line, column, column);
    if (column == 31) storeCell(line, 32, 32);
}

void softwarePicture::emitSpriteRow(uint16_t line, uint16_t dot, uint8_t slot) {
    const ppu& p = *gPpu;
    if (p.spriteRows[slot] >= p.spriteHeight || !p.spritesOn || spriteRowCount >= maxSpriteRows) return;
    const uint8_t attributes = p.lineSprites[slot][2];
    const uint8_t* palette = gSysMemory->paletteRam + 16 + 4 * (attributes & 3);
    const uint8_t low = p.spritePatterns[slot][0], high = p.spritePatterns[slot][1];
    spriteRow& row = spriteRows[spriteRowCount++];
    row.line = static_cast<uint8_t>(line);
    row.depth = static_cast<uint8_t>(((attributes & 0x20) ? 11 : 1) + slot);
    row.x = dot;
    for (int i = 0; i < 8; ++i) {
        const int b = (attributes & 0x40) ? i : 7 - i;
        const int value = ((high >> b & 1) << 1) | (low >> b & 1);
        row.colours[i] = value ? (palette[value] & 63) : transparent;
    }
}

void softwarePicture::compose(uint32_t* pixels) const {
    // Sprite rows grouped by line (their order within a line does not matter: each
    // pixel keeps the lowest depth-and-colour value of its layer).
    int rowsBefore[height + 1] = {};
    for (int r = 0; r < spriteRowCount; ++r) ++rowsBefore[spriteRows[r].line + 1];
    for (int line = 0; line < height; ++line) rowsBefore[line + 1] += rowsBefore[line];
    int16_t byLine[maxSpriteRows];
    int placed[height];
    for (int line = 0; line < height; ++line) placed[line] = rowsBefore[line];
    for (int r = 0; r < spriteRowCount; ++r) byLine[placed[spriteRows[r].line]++] = static_cast<int16_t>(r);

    colourTables tables;
    const uint32_t clear = applyColourRule(defaultPalette[gSysMemory->backgroundColour & 63], fullBrightness,
                                           gPpu->greyscale, 0);
    tables.clear = clear;

    // Per pixel, the front-most sprite of each kind: depth in the high byte, colour low.
    uint16_t front[width], behind[width];
    for (int line = 0; line < height; ++line) {
        const uint8_t flags = lineFlags[line];
        const uint8_t offset = lineXOffsets[line];
        const uint32_t* colours = tables.forMode(flags >> 2 & 15);
        uint32_t* out = pixels + line * width;
        const uint8_t* cellLine = &cells[line][0][0];
        const int firstBackground = offset == 255 ? width : (flags & flagBgLeft) ? 0 : 8;
        if (rowsBefore[line + 1] == rowsBefore[line]) {
            std::fill(out, out + firstBackground, clear);
            for (int x = firstBackground; x < width; ++x) out[x] = colours[cellLine[x + offset]];
            continue;
        }
        std::fill(front, front + width, 0xFFFF);
        std::fill(behind, behind + width, 0xFFFF);
        const bool leftShown = flags & flagSpritesLeft;
        for (int k = rowsBefore[line]; k < rowsBefore[line + 1]; ++k) {
            const spriteRow& row = spriteRows[byLine[k]];
            uint16_t* layer = row.depth >= 11 ? behind : front;
            for (int i = 0; i < 8; ++i) {
                const int x = row.x + i;
                if (x >= width || row.colours[i] == transparent || (x < 8 && !leftShown)) continue;
                const uint16_t candidate = static_cast<uint16_t>(row.depth << 8 | row.colours[i]);
                if (candidate < layer[x]) layer[x] = candidate;
            }
        }
        for (int x = 0; x < width; ++x) {
            uint8_t colour = transparent;
            if (front[x] != 0xFFFF) {
                colour = front[x] & 0xFF;
            } else {
                if (x >= firstBackground) colour = cellLine[x + offset];
                if (colour == transparent && behind[x] != 0xFFFF) colour = behind[x] & 0xFF;
            }
            out[x] = colours[colour];
        }
    }
}
