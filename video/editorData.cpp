#include <algorithm>
#include <filesystem>

#include "base/platform.h"
#include "core/cartridge.h"
#include "core/fileRead.h"
#include "core/fileWrite.h"
#include "core/globals.h"
#include "video/capture.h"
#include "video/editorDataLines.h"
#include "video/graphicsPackGroups.h"
#include "video/video.h"

namespace {

// A sighting group's defaultIndex tells how the tile was first seen: 0 background, 1 sprite.
tileGroup& sightingGroup(std::vector<tileGroup>& groups, int32_t* index, int32_t tileId, bool background) {
    return groupOfTile(groups, index, tileId, background ? 0 : 1);
}

// Tile data belongs to CHR-RAM games only, as in the files.
tileMapping sightingOf(const screenTile& tile, int32_t screen, bool chrRam) {
    tileMapping sighting;
    sighting.sourceIndex = screen;
    sighting.paletteKey = tile.paletteKey;
    if (chrRam) std::copy(std::begin(tile.tileData), std::end(tile.tileData), sighting.tileData);
    sighting.x = tile.x;
    sighting.y = tile.y;
    sighting.isBackground = tile.isBackground;
    return sighting;
}

bool writeText(const std::string& path, const std::string& text) {
    return writeFileReplacing(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Creates the edit folder one level at a time, "edit" under the program folder first;
// true when it is a folder afterwards.
bool makeEditFolder(const std::string& editFolder) {
    if (editFolder.empty()) return false;
    const std::filesystem::path game = std::filesystem::path(editFolder).parent_path();
    createFolder(game.parent_path().string());
    createFolder(game.string());
    std::error_code ec;
    return std::filesystem::is_directory(game, ec);
}

// Reads one screen's data file into a sighting table.
void loadSightings(const std::string& path, int32_t screen, bool chrRam, int32_t tileIdCount,
                   std::vector<tileGroup>& groups, int32_t* index) {
    forEachLine(path, [&](const std::string& line) {
        int32_t tileId;
        tileMapping sighting;
        sighting.sourceIndex = screen;
        if (parseSightingLine(line, chrRam, tileIdCount, tileId, sighting))
            sightingGroup(groups, index, tileId, sighting.isBackground).mappings.push_back(sighting);
    });
}

}  // namespace

bool video::editorDataMatchesCartridge() const {
    return firstSightingIndex && allSightingIndex && gCartridge && gCartridge->loaded &&
           gCartridge->getEditFolder() == editFolder && tileIdCountOf(*gCartridge) == editorTileIdCount &&
           (gCartridge->chrBanks == 0) == editorChrRam;
}

void video::loadEditorData() {
    // Whatever happens below, nothing of the previous game's data survives.
    resetSightings();
    editorTileIdCount = std::max(tileIdCount, 0);
    screenLabels.clear();
    screenNames.clear();
    editFolder = gCartridge ? gCartridge->getEditFolder() : std::string();
    editorChrRam = gCartridge && gCartridge->chrBanks == 0;
    // Reading makes no folder (the first screen written does): a game run without
    // recording, or a tool, leaves no trace.
    std::error_code ec;
    const std::filesystem::path game = std::filesystem::path(editFolder).parent_path();
    editorRecordingStopped = editFolder.empty() ||
                             (std::filesystem::exists(game, ec) && !std::filesystem::is_directory(game, ec));
    if (editorRecordingStopped) return;
    const bool listed = forEachLine(editFolder + "screen.dat", [&](const std::string& line) {
        std::string name, label;
        // The first of two screens that would share a file keeps it.
        if (!parseScreenListLine(line, name, label) || !isScreenName(name) || screenFilesTaken(name, screenNames))
            return;
        const int32_t screen = static_cast<int32_t>(screenNames.size());
        screenNames.push_back(name);
        screenLabels.push_back(label);
        loadSightings(editFolder + name + ".dat", screen, editorChrRam, editorTileIdCount, firstSightings,
                      firstSightingIndex.get());
        loadSightings(editFolder + name + "_a.dat", screen, editorChrRam, editorTileIdCount, allSightings,
                      allSightingIndex.get());
    });
    if (listed && packEditorRefresh) packEditorRefresh();
}

bool video::writeScreenList() {
    if (!editorDataMatchesCartridge()) return false;
    std::string text;
    for (size_t i = 0; i < screenNames.size() && i < screenLabels.size(); ++i)
        text += screenListLine(screenNames[i], screenLabels[i]);
    return writeText(editFolder + "screen.dat", textStartFor(text) + text);
}

void video::writeEditorData() {
    if (editorRecordingStopped || !editorDataMatchesCartridge()) return;
    // A folder that cannot be made or written stops recording for this game, rather
    // than listing a screen without data at every frame.
    if (!makeEditFolder(editFolder)) {
        editorRecordingStopped = true;
        return;
    }
    const std::string name = uniqueScreenName(currentScreenName(), screenNames);
    const int32_t screen = static_cast<int32_t>(screenNames.size());
    auto inRange = [this](const screenTile& tile) { return tile.tileId >= 0 && tile.tileId < editorTileIdCount; };
    auto linesOf = [&](const std::vector<screenTile>& tiles) {
        std::string text;
        for (const screenTile& tile : tiles)
            if (inRange(tile))
                text += formatSightingLine(tile.tileId, sightingOf(tile, screen, editorChrRam), editorChrRam) + "\n";
        return text;
    };
    auto addSightings = [&](const std::vector<screenTile>& tiles, std::vector<tileGroup>& groups, int32_t* index) {
        for (const screenTile& tile : tiles)
            if (inRange(tile))
                sightingGroup(groups, index, tile.tileId, tile.isBackground)
                    .mappings.push_back(sightingOf(tile, screen, editorChrRam));
    };
    // A table grows only by what reached its file.
    if (!writeText(editFolder + name + ".dat", linesOf(frameNewTiles)) ||
        !writeText(editFolder + name + "_a.dat", linesOf(frameAllTiles))) {
        editorRecordingStopped = true;
        return;
    }
    addSightings(frameNewTiles, firstSightings, firstSightingIndex.get());
    addSightings(frameAllTiles, allSightings, allSightingIndex.get());
    screenLabels.push_back("/");
    screenNames.push_back(name);
    saveScreenImage(editFolder + name + ".png", true);
    if (!writeScreenList()) editorRecordingStopped = true;
    // These tiles have their sightings now: a paused frame drawn again is no new screen.
    frameNewTiles.clear();
}

void video::rewriteScreenData() {
    if (!editorDataMatchesCartridge() || !makeEditFolder(editFolder)) return;
    writeScreenList();
    for (size_t screen = 0; screen < screenNames.size(); ++screen) {
        std::string text;
        for (const tileGroup& group : firstSightings)
            for (const tileMapping& sighting : group.mappings)
                if (sighting.sourceIndex == int32_t(screen))
                    text += formatSightingLine(group.tileId, sighting, editorChrRam) + "\n";
        writeText(editFolder + screenNames[screen] + ".dat", text);
    }
}
