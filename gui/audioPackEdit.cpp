/*
 * Turns the audio pack editor's fields into rules and rules into table cells, keeps the rule list
 * ordered by priority, and copies chosen audio files into the pack folder. ruleFromFields checks
 * every field before building, so a failed call leaves the caller's rule as it was. The insert and
 * remove helpers return the row to select afterwards.
 */
#include "gui/audioPackEdit.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/platform.h"
#include "base/strings.h"
#include "core/fileWrite.h"

namespace fs = std::filesystem;

namespace {

// Indexed by playType; a type past the end gives an empty cell.
constexpr const char* playTypeCells[] = {"Repeat", "Once and stop", "Once and return", "Once separately"};
constexpr int priorityStep = 10;

// A hexadecimal field as a whole (blanks around it and a leading "0x" allowed) of at
// most most: "12zz" or "1ff" for a byte would store another number than the one typed.
bool readHexField(const std::string& text, uint32_t most, int32_t& value) {
    // Only blanks and tabs are trimmed; a field of nothing but blanks fails.
    const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    std::string digits = text.substr(first, last - first + 1);
    // Dropped only when digits follow, so a lone "0x" stays and fails the digit check.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
    if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    uint32_t number = 0;
    for (char c : digits) {
        // Only hex digits reach here; OR with 0x20 lowercases A-F, so 'C' gives 12.
        const uint32_t digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        number = number * 16 + digit;
        // Checked after each digit, so the number never grows past most: for 255, "1ff" fails at
        // 0x1ff while "0ff" passes.
        if (number > most) return false;
    }
    value = static_cast<int32_t>(number);
    return true;
}

// Through read, which turns a failing read into a stream state rather than a throw.
bool readFile(const std::string& path, std::string& bytes) {
    std::error_code ec;
    // A missing path or a folder fails; the error_code overloads keep filesystem errors from
    // throwing.
    if (!fs::is_regular_file(path, ec)) return false;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return false;
    std::ifstream in(path, std::ios::binary);
    // Sized from the reported size; a file that shrank since fails the gcount comparison, and an
    // empty file reads as empty and succeeds.
    bytes.resize(static_cast<size_t>(size));
    const auto length = static_cast<std::streamsize>(bytes.size());
    return in && in.read(bytes.data(), length) && in.gcount() == length;
}

// The candidate names for a file, in order: its own, then "stem-2.ext", "stem-3.ext"...
std::string candidateName(const std::string& name, int attempt) {
    // Attempt 3 of "song.mp3" gives "song-3.mp3".
    if (attempt == 1) return name;
    const fs::path p(name);
    return p.stem().string() + "-" + std::to_string(attempt) + p.extension().string();
}

}  // namespace

std::array<std::string, ruleColumnCount> ruleCells(const audioRule& rule, const std::vector<std::string>& audioFiles) {
    std::array<std::string, ruleColumnCount> cells;
    // Cells in column order: priority, address, value, replacement, conditions, play type, file,
    // continue.
    cells[0] = std::to_string(rule.priority);
    cells[1] = formatHex(rule.address);
    // An unchecked value or replacement gives an empty cell, which ruleFromFields reads back as
    // not given.
    if (rule.checkValue) cells[2] = formatHex(rule.value);
    if (rule.replaceValue) cells[3] = formatHex(rule.replacement);
    cells[4] = rule.conditionText;
    if (rule.playType < std::size(playTypeCells)) cells[5] = playTypeCells[rule.playType];
    // A nonnegative index names an audio file, the two markers show as text, and any other index
    // leaves the cell empty.
    if (rule.fileIndex >= 0 && static_cast<size_t>(rule.fileIndex) < audioFiles.size())
        cells[6] = audioFiles[rule.fileIndex];
    else if (rule.fileIndex == fileSilence)
        cells[6] = "(Silence)";
    else if (rule.fileIndex == fileNoChange)
        cells[6] = "(No change)";
    cells[7] = rule.continueScan ? "Y" : "N";
    return cells;
}

// One rule per play type in order, no change for even types and silence for odd ones, every other
// field at its default.
std::vector<audioRule> fixedTextRules() {
    std::vector<audioRule> rules;
    for (size_t type = 0; type < std::size(playTypeCells); ++type) {
        audioRule rule;
        rule.playType = static_cast<uint8_t>(type);
        rule.fileIndex = type % 2 == 0 ? fileNoChange : fileSilence;
        rules.push_back(rule);
    }
    return rules;
}

bool ruleFromFields(const ruleFields& fields, audioRule& rule, std::string& reason) {
    int32_t address = 0, value = 0, replacement = 0;
    // Each check returns at once with the first problem found.
    if (fields.priority < 0 || fields.priority > UINT8_MAX) {
        reason = "The priority must be from 0 to 255.";
        return false;
    }
    if (fields.address.empty()) {
        reason = "Enter the RAM address.";
        return false;
    }
    if (!readHexField(fields.address, UINT16_MAX, address)) {
        reason = "The RAM address must be a hexadecimal number from 0 to ffff.";
        return false;
    }
    // Empty means not given: checkValue and replaceValue stay off.
    if (!fields.value.empty() && !readHexField(fields.value, UINT8_MAX, value)) {
        reason = "The value must be a hexadecimal number from 0 to ff.";
        return false;
    }
    if (!fields.replacement.empty() && !readHexField(fields.replacement, UINT8_MAX, replacement)) {
        reason = "The replacement value must be a hexadecimal number from 0 to ff.";
        return false;
    }
    if (fields.conditions.find(',') != std::string::npos) {
        reason = "The additional conditions cannot contain a comma.";
        return false;
    }
    audioRule built;
    built.priority = static_cast<uint8_t>(fields.priority);
    built.address = static_cast<uint16_t>(address);
    built.checkValue = !fields.value.empty();
    built.value = static_cast<uint8_t>(value);
    built.replaceValue = !fields.replacement.empty();
    built.replacement = static_cast<uint8_t>(replacement);
    built.playType = static_cast<uint8_t>(fields.playType);
    // No item chosen gives -3: no file, which the engine treats as silence.
    built.fileIndex = static_cast<int16_t>(fields.fileItem - fileItemOffset);
    built.conditionText = fields.conditions;
    built.parseConditions();
    built.continueScan = fields.continueScan;
    rule = std::move(built);
    return true;
}

// Inserts before the first rule of equal or greater priority and raises every rule from the first
// equal one on by priorityStep, capped at 255. Example: 5, 10, 20 plus a new 10 gives 5, new 10,
// 20, 30, returning 1; without an equal, nothing is raised. Rules near the top can end up sharing
// 255 but keep their order.
int insertRuleByPriority(std::vector<audioRule>& rules, const audioRule& rule) {
    bool equalSeen = false;
    int insertAt = -1;
    for (size_t i = 0; i < rules.size(); ++i) {
        audioRule& existing = rules[i];
        // Before the first rule of the same priority, or of a greater one.
        if (existing.priority >= rule.priority && insertAt < 0) insertAt = static_cast<int>(i);
        if (existing.priority == rule.priority) equalSeen = true;
        // Up to 255: past it a priority would wrap round to the front of the order.
        if (equalSeen)
            existing.priority = static_cast<uint8_t>(std::min<int>(existing.priority + priorityStep, UINT8_MAX));
    }
    // No rule of equal or greater priority: the new rule goes last.
    if (insertAt < 0) {
        rules.push_back(rule);
        return static_cast<int>(rules.size()) - 1;
    }
    rules.insert(rules.begin() + insertAt, rule);
    return insertAt;
}

// Returns the row to select: the same index, now the following rule, or the new last row, so -1
// once the list is empty; an out-of-range selection is returned unchanged.
int removeSelectedRule(std::vector<audioRule>& rules, int selected) {
    if (selected < 0 || static_cast<size_t>(selected) >= rules.size()) return selected;
    rules.erase(rules.begin() + selected);
    return selected < static_cast<int>(rules.size()) ? selected : static_cast<int>(rules.size()) - 1;
}

bool addPackFile(const std::string& chosenPath, const std::string& packFolder, std::string& name,
                 std::string& reason) {
    if (packFolder.empty()) {
        reason = "Choose a game on the General page first.";
        return false;
    }
    const std::string fileName = fs::path(chosenPath).filename().string();
    // A line end would split the pack file's "<mp3>" line.
    if (fileName.empty() || fileName.find_first_of("\r\n") != std::string::npos) {
        reason = "The audio file's name cannot be used.";
        return false;
    }
    std::string bytes;
    if (!readFile(chosenPath, bytes)) {
        reason = "The audio file cannot be read.";
        return false;
    }
    // The directory test after it decides, not createFolder.
    createFolder(packFolder);
    std::error_code ec;
    if (!fs::is_directory(packFolder, ec)) {
        reason = "The pack folder cannot be created.";
        return false;
    }
    // Tries name, name-2, name-3 until one is free, where the bytes are written, or one already
    // holds this file, which is reused.
    for (int attempt = 1;; ++attempt) {
        const std::string candidate = candidateName(fileName, attempt);
        const std::string destination = packFolder + "/" + candidate;
        if (!fs::exists(destination, ec)) {
            if (!writeFileReplacing(destination, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
                reason = "The audio file cannot be copied into the pack folder.";
                return false;
            }
            name = candidate;
            return true;
        }
        std::string existing;
        // The same file by another path, or a file with identical bytes, counts as already in the
        // pack.
        if (fs::equivalent(destination, chosenPath, ec) || (readFile(destination, existing) && existing == bytes)) {
            name = candidate;
            return true;
        }
    }
}
