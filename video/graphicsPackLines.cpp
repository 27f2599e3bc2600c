/*
 * Converts one "<tile>" line of a pack's text file to and from a packTileLine, with numbers
 * written and read without the user's locale. parsePackTileLine reads seven integer fields, a
 * brightness from version 1, the default flag and, on CHR RAM, sixteen tile bytes;
 * formatPackTileLine writes them back in the newest layout.
 */
#include "video/graphicsPackLines.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "base/strings.h"
#include "video/palettes.h"

std::string formatPackNumber(int32_t value) { return std::to_string(value); }

std::string formatPackNumber(float value) {
    char text[32];
    // General format at precision 6 keeps six significant digits and drops trailing zeros, so 0.5f
    // becomes "0.5" and 1.0f becomes "1".
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

bool parseLeadingFloat(const std::string& field, float& value) {
    size_t start = field.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    const char* first = field.data() + start;
    // std::from_chars takes no leading '+', so it is stepped over here; text after the number is
    // ignored.
    if (*first == '+') ++first;
    float parsed = 0.0f;
    auto result = std::from_chars(first, field.data() + field.size(), parsed);
    // Infinity and NaN are refused, and value is left untouched whenever false is returned.
    if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

bool parsePackTileLine(const std::string& rest, int32_t version, bool chrRam, int32_t tileIdCount,
                       packTileLine& line) {
    const std::vector<std::string> fields = splitString(rest, ',');
    // Version 0 lines have no brightness, so the Y/N flag is field 7; from version 1 it is field
    // 8, and a version 1 CHR RAM line needs 8 + 1 + 16 = 25 fields.
    const size_t flagField = version >= 1 ? 8 : 7;
    if (fields.size() < flagField + 1 + (chrRam ? 16 : 0)) return false;
    int32_t number[7];
    for (int i = 0; i < 7; ++i)
        if (!parseLeadingInt(fields[i], number[i])) return false;
    if (number[0] < 0 || number[0] >= tileIdCount) return false;

    packTileLine read;
    read.tileId = number[0];
    read.mapping.sourceIndex = number[1];
    read.mapping.paletteKey = makePaletteKey(uint32_t(number[2]), uint32_t(number[3]), uint32_t(number[4]));
    read.mapping.x = number[5];
    read.mapping.y = number[6];
    if (version >= 1 && !parseLeadingFloat(fields[7], read.mapping.brightness)) return false;
    // Only an exact "Y" marks the default; any other text reads as not default.
    read.isDefault = fields[flagField] == "Y";
    if (chrRam) {
        for (int i = 0; i < 16; ++i) {
            int32_t byte;
            if (!parseLeadingInt(fields[flagField + 1 + i], byte)) return false;
            read.mapping.tileData[i] = static_cast<uint8_t>(byte);
        }
    }
    // The whole line is built in read first, so a skipped line leaves the caller's line unchanged.
    line = read;
    return true;
}

std::string formatPackTileLine(const packTileLine& line, bool chrRam) {
    const tileMapping& m = line.mapping;
    std::string text = formatPackNumber(line.tileId);
    for (int32_t value : {m.sourceIndex, int32_t(keyColour1(m.paletteKey)), int32_t(keyColour2(m.paletteKey)),
                          int32_t(keyColour3(m.paletteKey)), m.x, m.y})
        text += "," + formatPackNumber(value);
    // Brightness is always written, so a version 0 line is saved in the version 1 layout.
    text += "," + formatPackNumber(m.brightness);
    text += line.isDefault ? ",Y" : ",N";
    if (chrRam)
        for (uint8_t byte : m.tileData) text += ", " + formatPackNumber(int32_t(byte));
    return text;
}
