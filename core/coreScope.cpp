/*
 * Points the core's global pointers at a private zeroed memory block, cartridge, pads and session
 * for one headless run, saving the previous values first. The destructor ends the run's own game
 * if it is still current, then restores every saved global, links included. load fills the private
 * cartridge and zeroes its PRG RAM.
 */
#include "core/coreScope.h"

#include <algorithm>
#include <cstring>

#include "core/emulation.h"
#include "core/globals.h"
#include "core/renderer.h"
#include "core/sysMemory.h"

coreScope::coreScope()
    : cartridgeWas(gCartridge), memoryWas(gSysMemory), mapperWas(gMapper), cpuWas(gCpu), ppuWas(gPpu),
      apuWas(gApu), inputWas(gInput), sessionWas(gGameSession), rendererWas(gRenderer), linksWere(gLinks),
      memory(std::make_unique<sysMemory>()) {
    // The private memory starts cleared, so a run never inherits another run's RAM; the memset
    // relies on sysMemory holding plain data.
    std::memset(memory.get(), 0, sizeof(sysMemory));
    gSysMemory = memory.get();
    gCartridge = &cart;
    gMapper = nullptr;
    gCpu = nullptr;
    gPpu = nullptr;
    gApu = nullptr;
    gInput = &pads;
    gGameSession = &session;
    gRenderer = nullptr;
}

coreScope::~coreScope() {
    // A caller may have switched to a game of its own, which it ends itself.
    if (gCartridge == &cart) {
        if (gCpu) destroyGameObjects();
        cart.prgRamDirty = false;
        cart.unload();
    }
    gCartridge = cartridgeWas;
    gSysMemory = memoryWas;
    gMapper = mapperWas;
    gCpu = cpuWas;
    gPpu = ppuWas;
    gApu = apuWas;
    gInput = inputWas;
    gGameSession = sessionWas;
    gRenderer = rendererWas;
    gLinks = linksWere;
}

bool coreScope::load(const std::string& romPath) {
    cart.loadRom(romPath);
    if (!cart.loaded) return false;
    // Zeroing after loadRom gives every run the same PRG RAM, whatever loadRom put there.
    std::fill(cart.prgRam.begin(), cart.prgRam.end(), 0);
    return true;
}
