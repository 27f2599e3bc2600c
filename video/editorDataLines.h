#pragma once
#include <cstdint>
#include <string>

#include "video/tileTypes.h"

// One line of a screen's ".dat" or "_a.dat" file: "Y" or "N", the tile id, the three
// colours, x, y and, on CHR RAM, the 16 tile-data bytes, separated by ", ".
std::string formatSightingLine(int32_t tileId, const tileMapping& sighting, bool chrRam);

// False when the line is skipped: too few fields (23 on CHR RAM), a number field
// without a number, or a tile id outside 0..tileIdCount-1. sourceIndex is left alone.
bool parseSightingLine(const std::string& line, bool chrRam, int32_t tileIdCount, int32_t& tileId,
                       tileMapping& sighting);

// A screen name as the program writes it: digits, "X", digits. Nothing else names a
// file of the edit folder.
bool isScreenName(const std::string& name);
