/*
 * Reads an edit folder's screen list and sighting files by the format's rules, independently of
 * the loader. screen.dat names the screens, and each accepted screen's .dat and _a.dat lines fill
 * the first and all sighting tables. linesOf splits text into lines, fieldsOf splits lines at
 * commas, and numberOf reads 32-bit numbers. sightingOf turns one line into a tile id and a
 * tileMapping, and addSightings groups the sightings per tile id through an index that starts at
 * -1.
 */
#include "tests/fuzz/editorFileModel.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "core/fileRead.h"
#include "tests/fuzz/fuzzFiles.h"
#include "video/editorDataLines.h"

namespace {

// A text file's lines as the format has them: "\n" ends a line, with a carriage return
// before it; a byte-order mark at the start is the file's; a last line without "\n"
// counts when it is not empty; a line longer than maxTextLine is junk.
std::vector<std::string> linesOf(std::string text) {
    const std::string bom = "\xEF\xBB\xBF";
    if (text.compare(0, bom.size(), bom) == 0) text.erase(0, bom.size());
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only a '\r' right before a '\n' is dropped; one on an unterminated last line stays. A
        // line of exactly maxTextLine bytes is kept.
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() <= maxTextLine) lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // Only one trailing empty field is dropped: "a,b," gives a and b, "a,b,," gives a, b and an
    // empty field, and an empty line gives no fields.
    if (fields.back().empty()) fields.pop_back();
    return fields;
}

bool numberOf(const std::string& field, int32_t& value) {
    const char* start = field.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 10; strtoll skips leading whitespace and the rest of the field is ignored, so " 37" and
    // "37x" both read 37. A value out of the 32-bit range fails.
    const long long n = std::strtoll(start, &end, 10);
    if (end == start || errno != 0 || n < INT32_MIN || n > INT32_MAX) return false;
    value = static_cast<int32_t>(n);
    return true;
}

bool sightingOf(const std::string& line, bool chrRam, int32_t tileIdCount, int32_t& tileId, tileMapping& s) {
    const std::vector<std::string> fields = fieldsOf(line);
    const size_t numbers = chrRam ? 22 : 6;
    // Field 0 is the background flag, so 6 numbers need 7 fields (22 need 23); any extra fields
    // are ignored.
    if (fields.size() < numbers + 1) return false;
    int32_t n[22];
    for (size_t i = 0; i < numbers; ++i)
        if (!numberOf(fields[i + 1], n[i])) return false;
    if (n[0] < 0 || n[0] >= tileIdCount) return false;
    tileId = n[0];
    // Any flag other than exactly "Y" counts as not background.
    s.isBackground = fields[0] == "Y";
    // Each number is truncated into its part of the key: 37, 22, 39 give 0x27160025.
    s.paletteKey = uint32_t(n[1] & 0xFFFF) | uint32_t(n[2] & 0xFF) << 16 | uint32_t(n[3] & 0xFF) << 24;
    s.x = n[4];
    s.y = n[5];
    if (chrRam)
        for (int i = 0; i < 16; ++i) s.tileData[i] = static_cast<uint8_t>(n[6 + i]);
    return true;
}

void addSightings(const std::string& path, int32_t screen, bool chrRam, int32_t tileIdCount,
                  std::vector<tileGroup>& groups, std::vector<int32_t>& index) {
    for (const std::string& line : linesOf(readFuzzFile(path))) {
        int32_t tileId;
        tileMapping s;
        s.sourceIndex = screen;
        if (!sightingOf(line, chrRam, tileIdCount, tileId, s)) continue;
        // A tile's group is made at its first sighting, with defaultIndex 0 for a background
        // sighting and 1 otherwise, so groups follow the order in which tiles first appear.
        if (index[size_t(tileId)] == -1) {
            index[size_t(tileId)] = static_cast<int32_t>(groups.size());
            tileGroup group;
            group.tileId = tileId;
            group.defaultIndex = s.isBackground ? 0 : 1;
            groups.push_back(group);
        }
        groups[size_t(index[size_t(tileId)])].mappings.push_back(s);
    }
}

}  // namespace

editorFileModel readEditorFiles(const std::string& folder, bool chrRam, int32_t tileIdCount) {
    editorFileModel model;
    model.firstSightingIndex.assign(size_t(tileIdCount), -1);
    model.allSightingIndex.assign(size_t(tileIdCount), -1);
    for (const std::string& line : linesOf(readFuzzFile(folder + "screen.dat"))) {
        const size_t separator = line.find(';');
        if (separator == std::string::npos) continue;
        const std::string name = line.substr(0, separator);
        std::string label = line.substr(separator + 1);
        // One trailing ';' is dropped: "title;;" gets an empty label, and "a;b;c" gets the label
        // "b;c".
        if (!label.empty() && label.back() == ';') label.pop_back();
        // A skipped screen takes no index, so the screens kept are numbered without gaps.
        if (!isScreenName(name) || screenFilesTaken(name, model.screenNames)) continue;
        const int32_t screen = static_cast<int32_t>(model.screenNames.size());
        model.screenNames.push_back(name);
        model.screenLabels.push_back(label);
        addSightings(folder + name + ".dat", screen, chrRam, tileIdCount, model.firstSightings,
                     model.firstSightingIndex);
        addSightings(folder + name + "_a.dat", screen, chrRam, tileIdCount, model.allSightings,
                     model.allSightingIndex);
    }
    return model;
}
