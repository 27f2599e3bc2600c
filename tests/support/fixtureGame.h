#pragma once
// A fixture ROM run through the emulation pass, as the main loop runs it, for tests
// that show a fault with a small program of their own.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "core/apu.h"
#include "core/cpu.h"
#include "core/emulation.h"
#include "core/globals.h"
#include "core/ppu.h"
#include "tests/support/inesBuilder.h"

// Puts code at a CPU address of the last 16 KB bank ($C000-$FFFF, mirrored at $8000
// in a 16 KB ROM).
inline void placeCode(inesBuilder& image, uint16_t address, std::initializer_list<uint8_t> code) {
    std::copy(code.begin(), code.end(), &image.prg[image.prg.size() - 0x4000 + (address & 0x3FFF)]);
}

// Places a program as placeCode does, points the reset vector at its first byte and the
// NMI and IRQ vectors at an RTI placed after it.
inline void placeProgram(inesBuilder& image, uint16_t address, std::initializer_list<uint8_t> program) {
    placeCode(image, address, program);
    const uint16_t rti = static_cast<uint16_t>(address + program.size());
    placeCode(image, rti, {0x40});
    placeCode(image, 0xFFFA, {static_cast<uint8_t>(rti), static_cast<uint8_t>(rti >> 8),
                              static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                              static_cast<uint8_t>(rti), static_cast<uint8_t>(rti >> 8)});
}

class fixtureGame : public coreFixture {
protected:
    void TearDown() override {
        stop();
        coreFixture::TearDown();
    }

    // Loads the image and powers the console on; false when the image did not load.
    bool start(const inesBuilder& image) {
        stop();
        if (!loadImage(image)) return false;
        createGameObjects();
        resetGameObjects();
        prepareApuOutput(*gApu);
        return true;
    }
    void stop() {
        if (gCpu) destroyGameObjects();
    }

    // One pass of the main loop; true when it completed a frame (and ran its frame end).
    bool pass() {
        cpuStep();
        const bool complete = gPpu->frameComplete != 0;
        if (complete) frameEnd();
        irqStep();
        return complete;
    }
    // Whole frames; false when one never completes.
    bool runFrames(int n) {
        for (int frame = 0; frame < n; ++frame) {
            int passes = 0;
            while (!pass())
                if (++passes > 1000000) return false;
        }
        return true;
    }
    // Passes until the CPU reaches an address (a program's final loop); false if it never does.
    bool runTo(uint16_t address, int maxPasses = 1000000) {
        for (int i = 0; i < maxPasses; ++i) {
            if (gCpu->pc == address) return true;
            pass();
        }
        return false;
    }
};
