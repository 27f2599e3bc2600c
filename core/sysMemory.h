#pragma once
#include <cstdint>

// All console memory outside the cartridge; the field order is the state-file layout.
class sysMemory {
public:
    uint8_t ram[2048];
    uint8_t oam[256];
    uint8_t secondaryOam[32];
    uint8_t nametableTiles[4][960];
    uint8_t nametableMap[4];        // physical table per logical index A10 * 2 + A11
    uint8_t attributeTables[4][64];
    uint8_t paletteRam[32];
    uint8_t backgroundColour;

    template <class Io> void stateFields(Io& io) {
        io.bytes(ram, sizeof ram);
        io.bytes(oam, sizeof oam);
        io.bytes(secondaryOam, sizeof secondaryOam);
        io.bytes(&nametableTiles[0][0], sizeof nametableTiles);
        io.bytes(nametableMap, sizeof nametableMap);
        io.bytes(&attributeTables[0][0], sizeof attributeTables);
        io.bytes(paletteRam, sizeof paletteRam);
        io.u8(backgroundColour);
    }
};

constexpr int sysMemoryStateSize = 6469;
