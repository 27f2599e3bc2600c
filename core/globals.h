#pragma once

// Every long-lived object of the core is reached through one pointer of its own,
// null while the object does not exist.
class cartridge;
class sysMemory;
class mapper;
class cpu;
class ppu;
class apu;
class input;
class gameSession;

extern cartridge* gCartridge;
extern sysMemory* gSysMemory;
extern mapper* gMapper;
extern cpu* gCpu;
extern ppu* gPpu;
extern apu* gApu;
extern input* gInput;
extern gameSession* gGameSession;
