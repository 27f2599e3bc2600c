#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "video/tileTypes.h"

// One line of a screen's ".dat" or "_a.dat" file: "Y" or "N", the tile id, the three
// colours, x, y and, on CHR RAM, the 16 tile-data bytes, separated by ", ".
std::string formatSightingLine(int32_t tileId, const tileMapping& sighting, bool chrRam);

// False when the line is skipped: too few fields (23 on CHR RAM), a number field
// without a number, or a tile id outside 0..tileIdCount-1. sourceIndex is left alone.
bool parseSightingLine(const std::string& line, bool chrRam, int32_t tileIdCount, int32_t& tileId,
                       tileMapping& sighting);

// A screen name names files of the edit folder: any plain file name will do, but not
// the empty name, "..", a folder separator or a NUL byte.
bool isScreenName(const std::string& name);

// The line of "screen.dat" for a screen, its line end included, which reads back as
// the same name and label: a label that is empty or ends in ";" is followed by one more
// ";", the spare empty field that a split at ";" drops.
std::string screenListLine(const std::string& name, const std::string& label);

// The name and label of a "screen.dat" line: the name up to the first ";", the label
// all after it, less one ";" at its end (the spare field; a line of a name and one ";",
// as earlier versions wrote an empty label, has none). False for a line without ";".
bool parseScreenListLine(const std::string& line, std::string& name, std::string& label);

// Whether a screen of this name would share a file with a listed screen or with the
// list: the same name, one name the other's followed by "_a" (the one's "_a.dat" is the
// other's ".dat"), or "screen", whose ".dat" is the list itself. Such a screen's data
// would overwrite the other's at the next rewrite.
bool screenFilesTaken(const std::string& name, const std::vector<std::string>& names);

// The name itself when its files are free, else the first of name_2, name_3, ... whose
// files are: a state loaded brings the frame counter back, so a second can give one
// name twice.
std::string uniqueScreenName(const std::string& name, const std::vector<std::string>& names);
