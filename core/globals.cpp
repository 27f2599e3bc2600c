/*
 * Defines the core's global object pointers, each starting null, and the one shared coreLinks
 * object.
 */
#include "core/globals.h"

cartridge* gCartridge = nullptr;
sysMemory* gSysMemory = nullptr;
mapper* gMapper = nullptr;
cpu* gCpu = nullptr;
ppu* gPpu = nullptr;
apu* gApu = nullptr;
input* gInput = nullptr;
gameSession* gGameSession = nullptr;

#include "core/coreLinks.h"

coreLinks gLinks;
