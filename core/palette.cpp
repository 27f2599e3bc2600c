/*
 * Holds the built-in 64-colour table and the integer colour rule. brightnessFactor turns a pack's
 * float brightness into a factor in 1/256 steps. applyColourRule takes an R<<24 | G<<16 | B<<8 | A
 * word through brightness, greyscale and emphasis in turn.
 */
#include "core/palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const uint32_t defaultPalette[64] = {
    0x808080FF, 0x003DA6FF, 0x0012B0FF, 0x440096FF, 0xA1005EFF, 0xC70028FF, 0xBA0600FF, 0x8C1700FF,
    0x5C2F00FF, 0x104500FF, 0x054A00FF, 0x00472EFF, 0x004166FF, 0x000000FF, 0x050505FF, 0x050505FF,
    0xC7C7C7FF, 0x0077FFFF, 0x2155FFFF, 0x8237FAFF, 0xEB2FB5FF, 0xFF2950FF, 0xFF2200FF, 0xD63200FF,
    0xC46200FF, 0x358000FF, 0x058F00FF, 0x008A55FF, 0x0099CCFF, 0x212121FF, 0x090909FF, 0x090909FF,
    0xFEFEFFFF, 0x0FD7FFFF, 0x69A2FFFF, 0xD480FFFF, 0xFF45F3FF, 0xFF618BFF, 0xFF8833FF, 0xFF9C12FF,
    0xFABC20FF, 0x9FE30EFF, 0x2BF035FF, 0x0CF0A4FF, 0x05FBFFFF, 0x5E5E5EFF, 0x0D0D0DFF, 0x0D0D0DFF,
    0xFFFFFFFF, 0xA6FCFFFF, 0xB3ECFFFF, 0xDAABEBFF, 0xFFA8F9FF, 0xFFABB3FF, 0xFFD2B0FF, 0xFFEFA6FF,
    0xFFF79CFF, 0xD7E895FF, 0xA6EDAFFF, 0xA2F2DAFF, 0x99FFFCFF, 0xDDDDDDFF, 0x111111FF, 0x111111FF,
};

// Copies all 64 entries, so the target must hold 64 words.
void setDefaultPalette(uint32_t* palette) { std::memcpy(palette, defaultPalette, sizeof defaultPalette); }

int32_t brightnessFactor(float brightness) {
    if (!(brightness > 0.0f)) return 0;  // negative, zero or not a number
    // Exact in float: scaling by 256 and adding a half lose nothing below 2^23.
    return static_cast<int32_t>(std::floor(std::min(brightness, 16.0f) * 256.0f + 0.5f));
}

uint32_t applyColourRule(uint32_t rgba, int32_t brightness, bool greyscale, uint8_t emphasis) {
    // Indexed by how many of the other two channels' emphasis bits are set: none keeps the
    // channel, one gives 12/16, two give 9/16.
    static const int32_t emphasisScale[3] = {16, 12, 9};
    int32_t v[3] = {static_cast<int32_t>(rgba >> 24), static_cast<int32_t>(rgba >> 16 & 0xFF),
                    static_cast<int32_t>(rgba >> 8 & 0xFF)};
    // At 256 the formula returns c unchanged. Example: c = 200 at factor 128 gives (25600 + 128)
    // >> 8 = 100. The 255 cap matters only for factors above 256.
    if (brightness != fullBrightness)
        for (int32_t& c : v) c = std::min(255, (c * brightness + 128) >> 8);
    // The +1 rounds: channels 1, 1, 0 give (2 + 1) / 3 = 1.
    if (greyscale) v[0] = v[1] = v[2] = (v[0] + v[1] + v[2] + 1) / 3;
    const int red = emphasis & 1, green = emphasis >> 1 & 1, blue = emphasis >> 2 & 1;
    // Example: red emphasis alone leaves red at 16/16 and takes green and blue of 200 to 200 x 12
    // / 16 = 150.
    v[0] = v[0] * emphasisScale[green + blue] / 16;
    v[1] = v[1] * emphasisScale[red + blue] / 16;
    v[2] = v[2] * emphasisScale[red + green] / 16;
    return static_cast<uint32_t>(v[0]) << 24 | static_cast<uint32_t>(v[1]) << 16 | static_cast<uint32_t>(v[2]) << 8 |
           (rgba & 0xFF);
}
