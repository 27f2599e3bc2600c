#pragma once
#include <cstdint>

// Placeholder with the members other parts of the core rely on; the PPU work replaces it.
class ppu {
public:
    uint8_t oamAddr = 0;
    uint8_t nmiPending = 0;
    uint8_t frameComplete = 0;
    uint32_t dotCounter = 0;
    uint8_t readRegister(uint8_t index);              // 0-7, and 8 for $401F
    void writeRegister(uint8_t index, uint8_t value);  // 0-7; 8 sets only the bus latch
};
