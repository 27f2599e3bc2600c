#pragma once
// The core's globals for one fuzz input, put back afterwards: a test that replays the
// inputs keeps its own, and each input starts with no hooks linked.

#include "core/coreLinks.h"
#include "core/globals.h"
#include "core/renderer.h"

class coreScope {
public:
    coreScope()
        : cartridgeWas(gCartridge), memoryWas(gSysMemory), mapperWas(gMapper), cpuWas(gCpu), ppuWas(gPpu),
          apuWas(gApu), inputWas(gInput), sessionWas(gGameSession), rendererWas(gRenderer), linksWere(gLinks) {
        gLinks = coreLinks();
        gInput = nullptr;
        gGameSession = nullptr;
    }
    ~coreScope() {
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
    coreScope(const coreScope&) = delete;
    coreScope& operator=(const coreScope&) = delete;

private:
    cartridge* cartridgeWas;
    sysMemory* memoryWas;
    mapper* mapperWas;
    cpu* cpuWas;
    ppu* ppuWas;
    apu* apuWas;
    input* inputWas;
    gameSession* sessionWas;
    renderer* rendererWas;
    coreLinks linksWere;
};
