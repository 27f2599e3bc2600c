#pragma once
#include <cstdint>
#include <string>

#include "video/tileTypes.h"

// One "<tile>" line of "hires.txt": a mapping of a tile id, and whether it is the default.
struct packTileLine {
    int32_t tileId = 0;
    tileMapping mapping;
    bool isDefault = false;
};

// Reads the fields after "<tile>". False when the line is skipped: too few fields for
// its version (brightness from version 1) and the cartridge's CHR kind, a number field
// without a number, or a tile id outside 0..tileIdCount-1.
bool parsePackTileLine(const std::string& rest, int32_t version, bool chrRam, int32_t tileIdCount,
                       packTileLine& line);

// The fields after "<tile>" as the newest version writes them.
std::string formatPackTileLine(const packTileLine& line, bool chrRam);

// Decimal text of a number in the pack files: integers as plain digits, fractions to
// six significant digits ("%g"), never in the user's locale.
std::string formatPackNumber(int32_t value);
std::string formatPackNumber(float value);

// The leading decimal fraction of a field, blanks skipped; false without a finite number.
bool parseLeadingFloat(const std::string& field, float& value);
