/*
 * Loads a 64-colour palette file into video::palette as RGBA words, formats palette keys, and adds
 * darker copies of pack mappings. mapDarkPalettes walks each tile id's pack group beside its first
 * sightings; for each full-brightness mapping it appends a copy for every sighted palette key not
 * yet in the group whose three colours are each darker by isDarkerColour, with brightness from
 * brightnessRatio against the loaded palette.
 */
#include "video/palettes.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "core/fileRead.h"
#include "video/video.h"

namespace {

// 64 colours of three bytes each, red, green and blue.
constexpr size_t paletteFileSize = 192;

// The low nibble is the hue column and the next nibble the row: $16 is column 6, row 1.
int hueColumn(uint16_t colour) { return colour & 0x0F; }
int row(uint16_t colour) { return (colour >> 4) & 0x0F; }
bool isGreyColumn(int column) { return column == 0 || column == 13; }

// Adds red, green and blue of an RGBA word, ignoring alpha.
int rgbSum(uint32_t entry) { return (entry >> 24) + ((entry >> 16) & 0xFF) + ((entry >> 8) & 0xFF); }

bool sameTileData(const tileMapping& a, const tileMapping& b) {
    for (int i = 0; i < 16; ++i)
        if (a.tileData[i] != b.tileData[i]) return false;
    return true;
}

}  // namespace

std::string formatPaletteKey(paletteKey key) {
    char text[32];
    std::snprintf(text, sizeof text, "%02x,%02x,%02x", keyColour1(key), keyColour2(key), keyColour3(key));
    return text;
}

bool video::loadPalette(const std::string& path) {
    const readFile file = openRegularFile(path);
    if (!file) return false;
    uint8_t bytes[paletteFileSize];
    // A short file is not a palette: taking part of it would mix two palettes.
    if (std::fread(bytes, 1, paletteFileSize, file.get()) != paletteFileSize) return false;
    // Each colour is stored as R<<24 | G<<16 | B<<8 with alpha 0xFF.
    for (int i = 0; i < 64; ++i)
        palette[i] = uint32_t(bytes[3 * i]) << 24 | uint32_t(bytes[3 * i + 1]) << 16 |
                     uint32_t(bytes[3 * i + 2]) << 8 | 0xFF;
    return true;
}

float video::brightnessRatio(paletteKey candidate, paletteKey base) const {
    auto sum = [this](paletteKey key) {
        return rgbSum(palette[keyColour1(key) & 63]) + rgbSum(palette[keyColour2(key) & 63]) +
               rgbSum(palette[keyColour3(key) & 63]);
    };
    int baseSum = sum(base);
    // A base of three black colours gives 0 instead of dividing by zero.
    if (baseSum == 0) return 0.0f;
    // The percentage is truncated in integers: sums 300 and 450 give 30000 / 450 = 66, so 0.66.
    return static_cast<float>(sum(candidate) * 100 / baseSum) / 100.0f;
}

bool video::isDarkerColour(uint16_t base, uint16_t candidate) const {
    // Columns 14 and 15 are the console's blacks, even where the palette gives them a
    // faint grey, so fades to $0F count as fades to black.
    auto isBlack = [this](uint16_t colour) {
        // Black by its RGB bytes alone, whatever the alpha.
        return (palette[colour & 63] & 0xFFFFFF00) == 0 || hueColumn(colour) >= 14;
    };
    if (candidate == base) return true;
    if (isBlack(candidate)) return true;
    if (isBlack(base)) return false;
    if (isGreyColumn(hueColumn(candidate)))
        return isGreyColumn(hueColumn(base)) && palette[base & 63] >= palette[candidate & 63];
    if (isGreyColumn(hueColumn(base))) return false;
    // Only a lower row counts as darker within the hues.
    if (row(candidate) >= row(base)) return false;
    int distance = std::abs(hueColumn(base) - hueColumn(candidate));
    // More than two rows darker allows hues up to two columns apart, counting across the wrap;
    // otherwise only neighbours, such as columns 1 and 12 (distance 11).
    if (row(base) - row(candidate) > 2) return distance < 3 || distance > 9;
    return distance <= 1 || distance == 11;
}

void video::mapDarkPalettes() {
    if (!packGroupIndex || !firstSightingIndex) return;
    packEdited();
    // The smaller count keeps t inside both index tables.
    const int32_t tiles = std::min(packTileIdCount, editorTileIdCount);
    for (int32_t t = 0; t < tiles; ++t) {
        int32_t groupIndex = packGroupIndex[t];
        int32_t sightingIndex = firstSightingIndex[t];
        if (groupIndex < 0 || sightingIndex < 0) continue;
        // Groups that have a default mapping get no darker copies.
        if (packGroups[groupIndex].defaultIndex != -1) continue;
        const tileGroup& sightings = firstSightings[sightingIndex];
        // Appended copies are bases in their turn, so the group is walked by index.
        for (size_t i = 0; i < packGroups[groupIndex].mappings.size(); ++i) {
            // Copied by value, since push_back below may move the group's mappings.
            const tileMapping base = packGroups[groupIndex].mappings[i];
            if (base.brightness != 1.0f) continue;
            for (const tileMapping& seen : sightings.mappings) {
                if (seen.paletteKey == base.paletteKey) continue;
                // On CHR RAM a sighting of other tile data is another tile: its copy
                // would keep the base's data and never be found again.
                if (packChrRam && !sameTileData(seen, base)) continue;
                tileGroup& group = packGroups[groupIndex];
                bool known = false;
                for (const tileMapping& m : group.mappings)
                    if (m.paletteKey == seen.paletteKey && (!packChrRam || sameTileData(m, seen))) known = true;
                if (known) continue;
                if (!isDarkerColour(keyColour1(base.paletteKey), keyColour1(seen.paletteKey)) ||
                    !isDarkerColour(keyColour2(base.paletteKey), keyColour2(seen.paletteKey)) ||
                    !isDarkerColour(keyColour3(base.paletteKey), keyColour3(seen.paletteKey)))
                    continue;
                tileMapping copy = base;
                copy.paletteKey = seen.paletteKey;
                copy.brightness = brightnessRatio(seen.paletteKey, base.paletteKey);
                copy.isBackground = seen.isBackground;
                group.mappings.push_back(copy);
            }
        }
    }
}
