#pragma once
#include <cstdint>

// Placeholder with the members other parts of the core rely on; the APU work replaces it.
class apu {
public:
    uint32_t cycles = 0;
    void run(uint32_t targetCycles);
    void writeRegister(uint8_t index, uint8_t value);  // address & 0x1F
    uint8_t readStatus();
};
