#pragma once
// A PPU on a mapper-0 cartridge with CHR RAM (vertical mirroring), and a renderer
// that records the calls the PPU makes.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/bus.h"
#include "core/globals.h"
#include "core/ppu.h"
#include "core/renderer.h"
#include "core/sysMemory.h"
#include "tests/support/inesBuilder.h"

struct rendererCall {
    enum kind { frame, lineStart, tile, sprite } what;
    uint16_t line;
    uint16_t at;    // column for a tile, dot for a sprite row
    uint8_t slot;
    uint16_t dot;   // the PPU's dot when called
    uint64_t seen;  // what the hooks may read of the PPU at the call (hookState)
};

// The PPU fields a hook may read at its call, as one number: the mask flags, the
// scroll and the sprite height at every call, and besides them the line buffers at a
// tile, the slot's line copy and sprite buffers at a sprite row.
inline uint64_t hookState(rendererCall::kind what, uint8_t slot) {
    const ppu& p = *gPpu;
    uint64_t h = 1469598103934665603u;
    auto mix = [&h](const void* data, size_t size) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211u;
    };
    const uint8_t flags[] = {p.greyscale,     p.bgLeft,       p.spritesLeft, p.bgOn,  p.spritesOn,   p.emphasisRed,
                             p.emphasisGreen, p.emphasisBlue, p.fineX,       p.fineY, p.spriteHeight};
    mix(flags, sizeof flags);
    mix(&p.frameCounter, sizeof p.frameCounter);
    if (what == rendererCall::tile) {
        mix(p.linePatterns, sizeof p.linePatterns);
        mix(p.linePalettes, sizeof p.linePalettes);
        mix(p.lineTileIds, sizeof p.lineTileIds);
        mix(p.lineChrAddresses, sizeof p.lineChrAddresses);
    } else if (what == rendererCall::sprite) {
        mix(p.lineSprites[slot], 4);
        mix(p.spritePatterns[slot], 2);
        mix(&p.spriteRows[slot], 1);
        mix(&p.spriteTileIds[slot], 4);
        mix(&p.spriteChrAddresses[slot], 4);
    }
    return h;
}

class recordingRenderer : public renderer {
public:
    std::vector<rendererCall> calls;
    void beginFrame() override { note(rendererCall::frame, gPpu->scanline, 0, 0); }
    void beginLine(uint16_t l) override { note(rendererCall::lineStart, l, 0, 0); }
    void emitBackgroundTile(uint16_t l, uint8_t column) override { note(rendererCall::tile, l, column, 0); }
    void emitSpriteRow(uint16_t l, uint16_t d, uint8_t slot) override { note(rendererCall::sprite, l, d, slot); }
    void note(rendererCall::kind what, uint16_t line, uint16_t at, uint8_t slot) {
        calls.push_back({what, line, at, slot, gPpu->dot, hookState(what, slot)});
    }
    size_t count(rendererCall::kind k) const {
        size_t n = 0;
        for (const rendererCall& c : calls) n += c.what == k;
        return n;
    }
};

class ppuFixture : public coreFixture {
protected:
    void SetUp() override {
        coreFixture::SetUp();
        ASSERT_TRUE(loadImage(inesBuilder(1, 0, 1)));
        gPpu = new ppu();
        gPpu->reset();
        p = gPpu;
    }
    void TearDown() override {
        gRenderer = nullptr;
        delete gPpu;
        gPpu = nullptr;
        coreFixture::TearDown();
    }

    // Steps until the next dot to run is (line, dot).
    void stepTo(uint16_t line, uint16_t dot) {
        for (int guard = 0; guard < 2 * 89342 && !(p->scanline == line && p->dot == dot); ++guard) p->stepDot();
        ASSERT_TRUE(p->scanline == line && p->dot == dot);
    }
    void stepDots(int n) {
        for (int i = 0; i < n; ++i) p->stepDot();
    }

    // An 8x8 tile of CHR RAM whose every row has the given planes.
    void setTile(uint16_t tileAddress, uint8_t low, uint8_t high) {
        for (int row = 0; row < 8; ++row) {
            gCartridge->chrRam[tileAddress + row] = low;
            gCartridge->chrRam[tileAddress + 8 + row] = high;
        }
    }
    void setSprite(int index, uint8_t y, uint8_t tile, uint8_t attributes, uint8_t x) {
        uint8_t* e = gSysMemory->oam + 4 * index;
        e[0] = y;
        e[1] = tile;
        e[2] = attributes;
        e[3] = x;
    }
    // All 64 sprites off screen.
    void clearOam() { std::memset(gSysMemory->oam, 0xF8, sizeof gSysMemory->oam); }

    ppu* p = nullptr;
};
