#pragma once
#include <cstdint>
#include <string>

#include "video/tileTypes.h"

// The three colours of a palette key: colour 1 is held in 16 bits, colours 2 and 3 in 8.
inline uint16_t keyColour1(paletteKey key) { return static_cast<uint16_t>(key & 0xFFFF); }
inline uint16_t keyColour2(paletteKey key) { return static_cast<uint16_t>((key >> 16) & 0xFF); }
inline uint16_t keyColour3(paletteKey key) { return static_cast<uint16_t>(key >> 24); }
inline paletteKey makePaletteKey(uint32_t colour1, uint32_t colour2, uint32_t colour3) {
    return (colour1 & 0xFFFF) | (colour2 & 0xFF) << 16 | (colour3 & 0xFF) << 24;
}

// The key as the editors' tile lists show it: "%02x,%02x,%02x".
std::string formatPaletteKey(paletteKey key);
