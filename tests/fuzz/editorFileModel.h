#pragma once
// The editor data as the files in an edit folder hold it, read by the format's rules
// without the loader, so that the editor harness sees a line the loader loses.

#include <cstdint>
#include <string>
#include <vector>

#include "video/tileTypes.h"

struct editorFileModel {
    std::vector<std::string> screenNames, screenLabels;
    std::vector<tileGroup> firstSightings, allSightings;
    std::vector<int32_t> firstSightingIndex, allSightingIndex;  // per tile id, -1 none
};

// "screen.dat" and each listed screen's ".dat" and "_a.dat" in the folder: a screen
// line is the name up to its first ";" and the label after it, less one ";" at its end
// (the spare field); a screen whose name is no plain file name, or whose files a screen
// before it has, is not listed. A data line holds at least 7 fields split at "," (23 on
// CHR RAM), a trailing empty one not counted, the second to the seventh (and the rest
// of the 23) decimal numbers of 32 bits, the tile id below tileIdCount.
editorFileModel readEditorFiles(const std::string& folder, bool chrRam, int32_t tileIdCount);
