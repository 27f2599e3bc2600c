#pragma once
#include <cstdint>

// Placeholder with the members other parts of the core rely on; the CPU work replaces it.
class cpu {
public:
    uint16_t pc = 0;
    uint8_t sp = 0, a = 0, x = 0, y = 0;
    uint8_t flagC = 0, flagZ = 0, flagI = 0, flagD = 0, flagV = 0, flagN = 0;
    uint32_t cycles = 0;
    uint8_t irqLine = 0;
    uint32_t cyclesAfter = 0;
    uint8_t dmaStall = 0;
    uint8_t oddCycle = 0;
    uint8_t opcode = 0;
};
