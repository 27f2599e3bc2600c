#pragma once
#include <cstdint>

#include "core/renderer.h"

// Composes the 256x240 picture in memory from what the PPU hands over, by the same
// rules as the game window's renderer, so that either can be checked against the other:
// - a line that starts with the background off shows no background (the clear colour
//   and sprites); otherwise its cells are placed by its fine-X scroll;
// - cell 32 (the tile under the right edge at a fine-X scroll) is the PPU's column 32,
//   taken when column 31 is emitted;
// - sprites in front of the background (depth 1 + slot) cover it and every sprite behind
//   it; sprites behind it (depth 11 + slot) show where the background is transparent;
//   among sprites the lower depth wins;
// - a left-column mask makes that layer transparent in pixels 0-7; every line's colours
//   take its greyscale and emphasis by the colour rule (core/palette.h); the clear colour
//   is the universal background colour, greyscaled by the PPU's flag at composition.
class softwarePicture : public renderer {
public:
    static constexpr int width = 256;
    static constexpr int height = 240;

    softwarePicture();

    void beginFrame() override;
    void beginLine(uint16_t line) override;
    void emitBackgroundTile(uint16_t line, uint8_t column) override;
    void emitSpriteRow(uint16_t line, uint16_t dot, uint8_t slot) override;

    // The frame as drawn so far: width x height pixels R<<24 | G<<16 | B<<8 | 0xFF, row-major.
    void compose(uint32_t* pixels) const;

private:
    static constexpr uint8_t transparent = 0xFF;
    static constexpr int maxSpriteRows = 8 * height;

    struct spriteRow {
        uint8_t line;
        uint8_t depth;
        uint16_t x;
        uint8_t colours[8];
    };

    uint8_t lineFlags[height];
    uint8_t lineXOffsets[height];
    uint8_t cells[height][33][8];  // colour numbers 0-63, or transparent
    spriteRow spriteRows[maxSpriteRows];
    int spriteRowCount = 0;

    void storeCell(uint16_t line, int cell, int column);
};
