#pragma once
#include <cstdint>

#include "core/globals.h"
#include "core/sysMemory.h"

// The CPU's 64 KB and the PPU's 16 KB address spaces.
uint8_t cpuBusRead(uint16_t address, bool dataRead = false);
void cpuBusWrite(uint16_t address, uint8_t value);
// The writes of a read-modify-write instruction: the old value goes back out one cycle
// before the new one. Only the cartridge hears both; RAM and the registers the new one.
void cpuBusModify(uint16_t address, uint8_t oldValue, uint8_t newValue);
uint8_t ppuBusRead(uint16_t address);
void ppuBusWrite(uint16_t address, uint8_t value);
void oamDma(uint8_t page);

// The physical name table behind a PPU address: logical table A10 * 2 + A11 through
// the map, whose value is masked because a state file can bring in any byte.
inline uint8_t physicalTable(uint16_t address) {
    return gSysMemory->nametableMap[(((address >> 10) & 1) << 1) | ((address >> 11) & 1)] & 3;
}
