#pragma once
#include <memory>
#include <string>

#include "core/cartridge.h"
#include "core/coreLinks.h"
#include "core/gameSession.h"
#include "core/input.h"

class sysMemory;
class mapper;
class cpu;
class ppu;
class apu;
class renderer;

// The core's globals for one headless run, put back when it ends so a caller's own
// survive. The run gets its own memory, cartridge, pads and session, and no game
// objects and no picture; the links stay as they are. At the end the game of its own
// cartridge is ended with no battery file written: a run leaves nothing next to the ROM.
class coreScope {
public:
    coreScope();
    ~coreScope();
    coreScope(const coreScope&) = delete;
    coreScope& operator=(const coreScope&) = delete;

    // Loads the ROM with PRG RAM as it is with no battery file.
    bool load(const std::string& romPath);

    cartridge cart;
    input pads;
    gameSession session;  // its state requests are served by the frame end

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
    std::unique_ptr<sysMemory> memory;
};
