#pragma once
#include <cstdint>

// What the PPU hands the picture: a frame start, each visible line's start, one
// background tile every 8 dots and each sprite row. Implementations read the PPU's
// line and sprite buffers at the moment of the call. Called per tile, never per pixel.
class renderer {
public:
    virtual ~renderer() = default;
    virtual void beginFrame() = 0;
    virtual void beginLine(uint16_t line) = 0;                            // 0-239
    virtual void emitBackgroundTile(uint16_t line, uint8_t column) = 0;  // column 0-31
    virtual void emitSpriteRow(uint16_t line, uint16_t dot, uint8_t slot) = 0;
};

// Null when nothing draws (tests, the ROM runner without a picture); the PPU runs the same.
extern renderer* gRenderer;
