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
};

class recordingRenderer : public renderer {
public:
    std::vector<rendererCall> calls;
    void beginFrame() override { calls.push_back({rendererCall::frame, gPpu->scanline, 0, 0, gPpu->dot}); }
    void beginLine(uint16_t l) override { calls.push_back({rendererCall::lineStart, l, 0, 0, gPpu->dot}); }
    void emitBackgroundTile(uint16_t l, uint8_t column) override {
        calls.push_back({rendererCall::tile, l, column, 0, gPpu->dot});
    }
    void emitSpriteRow(uint16_t l, uint16_t d, uint8_t slot) override {
        calls.push_back({rendererCall::sprite, l, d, slot, gPpu->dot});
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
