#pragma once
#include <cstdint>

// The CPU's 64 KB and the PPU's 16 KB address spaces.
uint8_t cpuBusRead(uint16_t address, bool dataRead = false);
void cpuBusWrite(uint16_t address, uint8_t value);
uint8_t ppuBusRead(uint16_t address);
void ppuBusWrite(uint16_t address, uint8_t value);
void oamDma(uint8_t page);
