/*
 * Reads and writes the pack's audio.txt in the folder the cartridge names: "<mp3>" lines list its
 * sound files and "<music>" lines its rules. loadPack replaces both lists only when the file
 * opens. savePack writes every file line first, then one rule line per rule, in list order. Both
 * set rulesFolder, which is where later saves go.
 */
#include "audio/audioPack.h"

#include <filesystem>

#include "audio/audio.h"
#include "base/platform.h"
#include "base/strings.h"
#include "core/cartridge.h"
#include "core/fileRead.h"
#include "core/fileWrite.h"
#include "core/globals.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t leastRuleFields = 8;
const std::string fileMarker = "<mp3>";
const std::string ruleMarker = "<music>";

// The commas on both sides belong to the flag, so callers join the neighbouring fields without
// their own.
const char* flagField(bool flag) { return flag ? ",Y," : ",N,"; }

bool fits(int32_t number, int32_t least, int32_t most) { return number >= least && number <= most; }

}  // namespace

bool readRuleFields(const std::string& fields, audioRule& rule) {
    const std::vector<std::string> f = splitString(fields, ',');
    if (f.size() < leastRuleFields) return false;
    int32_t priority, address, value, replacement, playType, fileIndex;
    if (!parseLeadingInt(f[0], priority) || !parseLeadingHex(f[1], address) || !parseLeadingHex(f[3], value) ||
        !parseLeadingHex(f[5], replacement) || !parseLeadingInt(f[6], playType) || !parseLeadingInt(f[7], fileIndex))
        return false;
    // Cut to its field, a number would make another rule: priority 300 would run before 50.
    if (!fits(priority, 0, UINT8_MAX) || !fits(address, 0, UINT16_MAX) || !fits(value, 0, UINT8_MAX) ||
        !fits(replacement, 0, UINT8_MAX) || !fits(playType, 0, UINT8_MAX) || !fits(fileIndex, INT16_MIN, INT16_MAX))
        return false;
    audioRule read;
    read.priority = static_cast<uint8_t>(priority);
    read.address = static_cast<uint16_t>(address);
    // Only an exact "Y" is true; "y" or " Y" reads as false.
    read.checkValue = f[2] == "Y";
    read.value = static_cast<uint8_t>(value);
    read.replaceValue = f[4] == "Y";
    read.replacement = static_cast<uint8_t>(replacement);
    read.playType = static_cast<uint8_t>(playType);
    read.fileIndex = static_cast<int16_t>(fileIndex);
    if (f.size() > 8) read.conditionText = f[8];
    read.continueScan = f.size() > 9 && f[9] == "Y";
    // Conditions are never stored, so they are rebuilt here from field 9.
    read.parseConditions();
    // Assigned only after every check has passed, so a bad line leaves rule as it was.
    rule = std::move(read);
    return true;
}

std::string ruleLine(const audioRule& rule) {
    std::string conditionText = rule.conditionText;
    // For example, "A10==$1,A11==$2" is saved as "A10==$1.A11==$2".
    for (char& c : conditionText)
        if (c == ',') c = '.';
    return ruleMarker + std::to_string(rule.priority) + "," + formatHex(rule.address) + flagField(rule.checkValue) +
           formatHex(rule.value) + flagField(rule.replaceValue) + formatHex(rule.replacement) + "," +
           std::to_string(rule.playType) + "," + std::to_string(rule.fileIndex) + "," + conditionText +
           flagField(rule.continueScan) + "\n";
}

std::string audio::packFolder() const { return gCartridge ? gCartridge->getPackFolder() : std::string(); }

void audio::loadPack() {
    const std::string folder = packFolder();
    // Without a ROM path there is no pack folder, and the root is none.
    if (folder.empty()) return;
    // Set before the checks, so a save aims here even when no audio.txt is read.
    rulesFolder = folder;
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) return;
    std::vector<std::string> files;
    std::vector<audioRule> read;
    const bool opened = forEachLine(folder + "/audio.txt", [&](const std::string& line) {
        if (line.compare(0, fileMarker.size(), fileMarker) == 0) {
            files.push_back(line.substr(fileMarker.size()));
        } else if (line.compare(0, ruleMarker.size(), ruleMarker) == 0) {
            audioRule rule;
            if (readRuleFields(line.substr(ruleMarker.size()), rule)) read.push_back(std::move(rule));
        }
    });
    // A file that does not open keeps the earlier lists. One that opens replaces both, even with
    // empty ones.
    if (!opened) return;
    audioFiles = std::move(files);
    rules = std::move(read);
}

std::string audio::rulesPackFolder() const {
    const std::string loaded = packFolder();
    // For example, with "packs/a" loaded and "packs/b" saved to last, the result is "packs/b".
    // With no cartridge folder it is empty, so nothing saves.
    return loaded.empty() || rulesFolder.empty() ? loaded : rulesFolder;
}

bool audio::savePack() {
    const std::string folder = rulesPackFolder();
    if (folder.empty()) return false;
    createFolder(folder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    std::string text;
    for (const std::string& name : audioFiles) text += fileMarker + name + lineEndFor(name);
    for (const audioRule& rule : rules) text += ruleLine(rule);
    if (!writeFileReplacing(folder + "/audio.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        return false;
    // Only a written file moves rulesFolder, so a failed save leaves the next one aimed where the
    // last good one went.
    rulesFolder = folder;
    return true;
}
