#pragma once
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/cartridge.h"
#include "core/globals.h"
#include "core/input.h"
#include "core/sysMemory.h"

// The console's memory, cartridge and pads for a headless run, reached through the
// global pointers as in a game, and released with no battery file written: a run
// leaves nothing next to the ROM.
struct benchConsole {
    std::unique_ptr<sysMemory> memory = std::make_unique<sysMemory>();
    cartridge cart;
    input pads;

    benchConsole() {
        std::memset(memory.get(), 0, sizeof(sysMemory));
        gSysMemory = memory.get();
        gCartridge = &cart;
        gInput = &pads;
    }
    ~benchConsole() {
        cart.prgRamDirty = false;
        cart.unload();
        gInput = nullptr;
        gCartridge = nullptr;
        gSysMemory = nullptr;
    }
    benchConsole(const benchConsole&) = delete;
    benchConsole& operator=(const benchConsole&) = delete;

    // The same start as the ROM runner: PRG RAM as with no battery file.
    bool load(const std::string& romPath) {
        cart.loadRom(romPath);
        if (!cart.loaded) return false;
        std::fill(cart.prgRam.begin(), cart.prgRam.end(), 0);
        return true;
    }
};
