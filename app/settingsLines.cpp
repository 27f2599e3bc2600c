/*
 * Reads and writes the settings lines of input, video and audio. Each parser splits its text at
 * commas and changes a value only when its fields read as numbers in range, so a malformed line
 * leaves the current value; each writer emits the format its parser reads. Every function returns
 * at once while its global object is absent. Bindings form one array: player times 8 plus button
 * for the two controllers (0 to 15), then 16 plus the hot key (16 to 23).
 */
#include <string>
#include <vector>

#include "app/config.h"
#include "audio/audio.h"
#include "base/settingsLimits.h"
#include "base/strings.h"
#include "core/globals.h"
#include "core/input.h"
#include "video/video.h"

namespace {

// Fails when the field is missing; parseLeadingInt stops at the first non-digit, so "12px" reads
// as 12.
bool readNumber(const std::vector<std::string>& fields, size_t index, int32_t& value) {
    return index < fields.size() && parseLeadingInt(fields[index], value);
}

bool inRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

const char* flagText(bool value) { return value ? "Y" : "N"; }

}  // namespace

void parseInputSettings(const std::string& rest) {
    if (!gInput) return;
    std::vector<std::string> fields = splitString(rest, ',');
    if (fields.empty()) return;
    int32_t player, button, hotKey, scancode;
    if (fields[0] == "controller") {
        if (!readNumber(fields, 1, player) || !readNumber(fields, 2, button) ||
            !readNumber(fields, 3, scancode))
            return;
        // Checked before indexing: player 1, button 3 gives binding 11, and nothing outside 0 to
        // 15 is reached.
        if (!inRange(player, 0, 1) || !inRange(button, 0, 7) || !inRange(scancode, 0, maxScancode)) return;
        gInput->bindings[player * 8 + button].scancode = scancode;
    } else if (fields[0] == "setting") {
        if (!readNumber(fields, 1, hotKey) || !readNumber(fields, 2, scancode)) return;
        if (!inRange(hotKey, 0, 7) || !inRange(scancode, 0, maxScancode)) return;
        gInput->bindings[16 + hotKey].scancode = scancode;
    }
}

void parseVideoSettings(const std::string& rest) {
    if (!gVideo) return;
    std::vector<std::string> fields = splitString(rest, ',');
    if (fields.size() < 2) return;
    const std::string& key = fields[0];
    int32_t number;
    if (key == "screensize") {
        int32_t mode, width, height;
        // All three are read and checked before any is stored, so one bad number leaves the whole
        // size unchanged.
        if (!readNumber(fields, 1, mode) || !readNumber(fields, 2, width) || !readNumber(fields, 3, height))
            return;
        if (!inRange(mode, 0, 3) || !inRange(width, minCustomSize, maxCustomSize) ||
            !inRange(height, minCustomSize, maxCustomSize))
            return;
        gVideo->screenSizeMode = mode;
        gVideo->customWidth = width;
        gVideo->customHeight = height;
    } else if (key == "usepack") {
        // Only an exact "Y" sets a flag; any other text, "y" included, clears it.
        gVideo->usePack = fields[1] == "Y";
    } else if (key == "editrecordtype") {
        // 0 automatic, 1 manual, 2 none: any other number is a malformed line.
        if (readNumber(fields, 1, number) && inRange(number, 0, 2)) gVideo->recordMode = static_cast<uint8_t>(number);
    } else if (key == "edgetile") {
        // Stored inverted: "Y" means edge tiles are kept, so ignoreEdgeTiles becomes false.
        gVideo->ignoreEdgeTiles = fields[1] != "Y";
    } else if (key == "chrRamMatch") {
        gVideo->chrRamMatch = fields[1] == "Y";
    } else if (key == "caprate") {
        if (readNumber(fields, 1, number) && inRange(number, minCaptureRate, maxCaptureRate))
            gVideo->captureRate = number;
    }
}

void parseAudioSettings(const std::string& rest) {
    if (!gAudio) return;
    std::vector<std::string> fields = splitString(rest, ',');
    if (fields.size() >= 2 && fields[0] == "usepack") gAudio->usePack = fields[1] == "Y";
}

void writeInputSettings(std::string& out) {
    if (!gInput) return;
    // Button outer, player inner: lines go controller,0,0 then controller,1,0, then button 1; the
    // reader accepts any order.
    for (int button = 0; button < 8; ++button)
        for (int player = 0; player < 2; ++player) {
            int32_t scancode = gInput->bindings[player * 8 + button].scancode;
            out += "input:controller," + std::to_string(player) + "," + std::to_string(button) + "," +
                   std::to_string(scancode) + "\n";
        }
    for (int hotKey = 0; hotKey < 8; ++hotKey) {
        int32_t scancode = gInput->bindings[16 + hotKey].scancode;
        out += "input:setting," + std::to_string(hotKey) + "," + std::to_string(scancode) + "\n";
    }
}

void writeVideoSettings(std::string& out) {
    if (!gVideo) return;
    const video& v = *gVideo;
    out += "video:screensize," + std::to_string(v.screenSizeMode) + "," + std::to_string(v.customWidth) +
           "," + std::to_string(v.customHeight) + "\n";
    out += std::string("video:usepack,") + flagText(v.usePack) + "\n";
    out += "video:editrecordtype," + std::to_string(v.recordMode) + "\n";
    // Inverted back, matching the parser's reading of edgetile.
    out += std::string("video:edgetile,") + flagText(!v.ignoreEdgeTiles) + "\n";
    out += std::string("video:chrRamMatch,") + flagText(v.chrRamMatch) + "\n";
    out += "video:caprate," + std::to_string(v.captureRate) + "\n";
}

void writeAudioSettings(std::string& out) {
    if (gAudio) out += std::string("audio:usepack,") + flagText(gAudio->usePack) + "\n";
}
