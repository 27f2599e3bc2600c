#pragma once
#include <cstdint>

// The console's 64 colours as R<<24 | G<<16 | B<<8 | 0xFF, indexed by colour number.
extern const uint32_t defaultPalette[64];

// Writes the built-in colours into a 64-entry palette.
void setDefaultPalette(uint32_t* palette);
