#pragma once
#include <cstdint>

// The console's 64 colours as R<<24 | G<<16 | B<<8 | 0xFF, indexed by colour number.
extern const uint32_t defaultPalette[64];

// Writes the built-in colours into a 64-entry palette.
void setDefaultPalette(uint32_t* palette);

// The colour rule of the picture. The software picture applies it here and the game
// window's fragment shaders compute the same steps in the same integers, so both
// pictures agree to the last bit. On 8-bit channels, in this order:
// - brightness (pack mappings only): v = min(255, (v x factor + 128) / 256);
// - greyscale: every channel = (R + G + B + 1) / 3;
// - emphasis: each set bit dims the other two channels by 3/4, so a channel becomes
//   v x {16, 12, 9}[number of the other channels' bits set] / 16.
// The clear colour takes greyscale only, never emphasis.
constexpr int32_t fullBrightness = 256;  // brightness factor of 1.0, in 1/256 steps
constexpr uint8_t emphasisRedBit = 1, emphasisGreenBit = 2, emphasisBlueBit = 4;

// A pack mapping's brightness as the rule's factor: clamped to 0-16, then rounded.
int32_t brightnessFactor(float brightness);
// The rule applied to an R<<24 | G<<16 | B<<8 | A colour; alpha is kept.
uint32_t applyColourRule(uint32_t rgba, int32_t brightness, bool greyscale, uint8_t emphasis);
