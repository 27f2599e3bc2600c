/*
 * Turns the editor's sighting records and screen-list entries into text lines and back, and picks
 * screen names whose files do not collide. formatSightingLine and parseSightingLine share one
 * comma-separated layout, as screenListLine and parseScreenListLine share the layout of
 * "screen.dat"; uniqueScreenName calls screenFilesTaken for each name it tries until one is free.
 */
#include "video/editorDataLines.h"

#include <algorithm>

#include "base/strings.h"
#include "core/fileRead.h"
#include "video/palettes.h"

std::string formatSightingLine(int32_t tileId, const tileMapping& sighting, bool chrRam) {
    // The parser reads any first field other than "Y" as a sprite.
    std::string line = sighting.isBackground ? "Y" : "N";
    // Example: tile 5 of a background at x 16, y 8 gives "Y, 5, " followed by its three colours
    // and then ", 16, 8".
    for (int32_t value : {tileId, int32_t(keyColour1(sighting.paletteKey)), int32_t(keyColour2(sighting.paletteKey)),
                          int32_t(keyColour3(sighting.paletteKey)), sighting.x, sighting.y})
        line += ", " + std::to_string(value);
    if (chrRam)
        for (uint8_t byte : sighting.tileData) line += ", " + std::to_string(byte);
    return line;
}

bool parseSightingLine(const std::string& line, bool chrRam, int32_t tileIdCount, int32_t& tileId,
                       tileMapping& sighting) {
    const std::vector<std::string> fields = splitString(line, ',');
    // 7 is the flag plus six numbers, and 23 adds the 16 tile bytes; any further fields are
    // ignored.
    if (fields.size() < (chrRam ? 23u : 7u)) return false;
    int32_t number[6];
    for (int i = 0; i < 6; ++i)
        if (!parseLeadingInt(fields[size_t(i) + 1], number[i])) return false;
    if (number[0] < 0 || number[0] >= tileIdCount) return false;
    // Filling a local record means a line rejected partway leaves the caller's sighting untouched.
    tileMapping read;
    read.isBackground = fields[0] == "Y";
    read.paletteKey = makePaletteKey(uint32_t(number[1]), uint32_t(number[2]), uint32_t(number[3]));
    read.x = number[4];
    read.y = number[5];
    if (chrRam) {
        for (int i = 0; i < 16; ++i) {
            int32_t byte;
            if (!parseLeadingInt(fields[size_t(i) + 7], byte)) return false;
            read.tileData[i] = static_cast<uint8_t>(byte);
        }
    }
    read.sourceIndex = sighting.sourceIndex;
    tileId = number[0];
    sighting = read;
    return true;
}

bool isScreenName(const std::string& name) {
    // The three-character string constructor keeps the NUL as a character to search for; a plain
    // literal would end before it.
    return !name.empty() && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string screenListLine(const std::string& name, const std::string& label) {
    // Example: name "a" with label "" writes "a;;", which parses back to label ""; label "x;"
    // writes "a;x;;", which parses to "x;;" and then loses one ";" to give "x;".
    const bool spare = label.empty() || label.back() == ';';
    const std::string line = name + ";" + label + (spare ? ";" : "");
    return line + lineEndFor(line);
}

bool parseScreenListLine(const std::string& line, std::string& name, std::string& label) {
    const size_t separator = line.find(';');
    if (separator == std::string::npos) return false;
    name = line.substr(0, separator);
    label = line.substr(separator + 1);
    if (!label.empty() && label.back() == ';') label.pop_back();
    return true;
}

bool screenFilesTaken(const std::string& name, const std::vector<std::string>& names) {
    const std::string all = "_a";
    // The name must be longer than "_a", so "_a" alone does not count as ending in it.
    const bool endsInAll = name.size() > all.size() && name.compare(name.size() - all.size(), all.size(), all) == 0;
    if (name == "screen") return true;
    return std::any_of(names.begin(), names.end(), [&](const std::string& listed) {
        // Example: "t_a" is taken when "t" is listed, because "t_a.dat" already holds t's full
        // data, and "t" is taken when "t_a" is listed.
        return listed == name || listed == name + all || (endsInAll && listed == name.substr(0, name.size() - 2));
    });
}

std::string uniqueScreenName(const std::string& name, const std::vector<std::string>& names) {
    std::string candidate = name;
    // Each suffix is added to the original name, never to the previous candidate, and each
    // candidate is checked against the whole list.
    for (int n = 2; screenFilesTaken(candidate, names); ++n) candidate = name + "_" + std::to_string(n);
    return candidate;
}
