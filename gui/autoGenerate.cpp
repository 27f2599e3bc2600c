#include "gui/autoGenerate.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/platform.h"
#include "base/strings.h"
#include "core/globals.h"
#include "gui/fraMirvoImp.h"
#include "gui/packEditorDrawing.h"
#include "gui/packEditorFiles.h"
#include "gui/packEdits.h"
#include "video/editorDataLines.h"
#include "video/video.h"

namespace {

constexpr int screenWidth = 256;
constexpr int screenHeight = 240;
constexpr int sheetSide = 128;
constexpr int tileSide = 8;

wxImage blankImage(int width, int height, unsigned char alpha) {
    wxImage image(width, height);  // black
    image.InitAlpha();
    std::memset(image.GetAlpha(), alpha, size_t(width) * size_t(height));
    return image;
}

bool matchesAny(const std::vector<tileMapping>& mappings, const tileMapping& sighting, bool chrRam) {
    return std::any_of(mappings.begin(), mappings.end(), [&](const tileMapping& m) {
        return mappingMatches(m, sighting.paletteKey, sighting.tileData, chrRam);
    });
}

// The tiles a run goes through: ascending tile ids with their first sightings and the
// pack's mappings of the same tile.
template <class visit>
void forEachSightedTile(const video& v, visit onTile) {
    if (!v.firstSightingIndex) return;
    for (int32_t t = 0; t < v.editorTileIdCount; ++t) {
        const int32_t index = v.firstSightingIndex[t];
        if (index < 0 || size_t(index) >= v.firstSightings.size()) continue;
        const tileGroup& sightings = v.firstSightings[size_t(index)];
        // Only ids the loaded pack knows can be mapped.
        if (!v.packGroupIndex || sightings.tileId < 0 || sightings.tileId >= v.packTileIdCount) continue;
        onTile(sightings, packGroupOf(v, sightings.tileId));
    }
}

// The tile drawn at (x, y) of the image in NES pixels, and its mapping there.
void placeTile(const video& v, int32_t tileId, const tileMapping& sighting, const uint8_t pattern[16], int x, int y,
               generatedImage& out) {
    uint32_t pixels[64];
    tilePixels(pattern, sighting.paletteKey, v.palette, pixels);
    drawTilePixels(out.image, x, y, pixels);
    tileMapping mapping;
    mapping.paletteKey = sighting.paletteKey;
    std::memcpy(mapping.tileData, sighting.tileData, sizeof mapping.tileData);
    mapping.x = x * v.packScale;
    mapping.y = y * v.packScale;
    mapping.brightness = 1.0f;
    out.mappings.push_back({tileId, mapping});
}

// Writes an image scaled by the pack scale and adds it to the pack with its mappings;
// an image that cannot be written adds nothing, so no mapping names a missing file.
bool addGeneratedImage(video& v, const generatedImage& generated, const std::string& fileName) {
    const wxImage& image = generated.image;
    const wxImage scaled =
        image.Scale(image.GetWidth() * v.packScale, image.GetHeight() * v.packScale, wxIMAGE_QUALITY_NEAREST);
    if (!writeImageFile(scaled, packFilePath(v.packFolder, fileName))) return false;
    const int32_t index = static_cast<int32_t>(v.packImages.size());
    v.addPackImage(fileName);
    for (const generatedMapping& made : generated.mappings) {
        tileGroup* group = packGroupMade(v, made.tileId);
        if (!group) continue;
        group->mappings.push_back(made.mapping);
        group->mappings.back().sourceIndex = index;
    }
    return true;
}

}  // namespace

generatedImage generateScreenImage(const video& v, const cartridge* game, int32_t screen) {
    generatedImage out{blankImage(screenWidth, screenHeight, wxIMAGE_ALPHA_TRANSPARENT), {}};
    forEachSightedTile(v, [&](const tileGroup& sightings, const tileGroup* mapped) {
        // Tiles first seen as sprites are left out; a default covers every palette.
        if (sightings.defaultIndex != 0 || (mapped && mapped->defaultIndex != -1)) return;
        std::vector<tileMapping> placed;
        for (const tileMapping& m : sightings.mappings) {
            if (m.sourceIndex != screen) continue;
            // A tile partly off the screen would give a rectangle leaving the image.
            if (m.x < 0 || m.y < 0 || m.x + tileSide > screenWidth || m.y + tileSide > screenHeight) continue;
            if ((mapped && matchesAny(mapped->mappings, m, v.packChrRam)) || matchesAny(placed, m, v.packChrRam))
                continue;
            uint8_t pattern[16];
            if (!tilePattern(game, v.packChrRam, sightings.tileId, m.tileData, pattern)) continue;
            placeTile(v, sightings.tileId, m, pattern, m.x, m.y, out);
            placed.push_back(m);
        }
    });
    return out;
}

std::vector<generatedImage> generateTileSheets(const video& v, const cartridge* game) {
    std::vector<generatedImage> sheets;
    int cx = 0, cy = 0;
    bool open = false;
    forEachSightedTile(v, [&](const tileGroup& sightings, const tileGroup* mapped) {
        if (mapped && mapped->defaultIndex != -1) return;
        std::vector<tileMapping> placed;
        for (const tileMapping& m : sightings.mappings) {
            if ((mapped && matchesAny(mapped->mappings, m, v.packChrRam)) || matchesAny(placed, m, v.packChrRam))
                continue;
            uint8_t pattern[16];
            if (!tilePattern(game, v.packChrRam, sightings.tileId, m.tileData, pattern)) continue;
            if (!open) {
                sheets.push_back({blankImage(sheetSide, sheetSide, wxIMAGE_ALPHA_OPAQUE), {}});
                cx = cy = 0;
                open = true;
            }
            placeTile(v, sightings.tileId, m, pattern, cx, cy, sheets.back());
            placed.push_back(m);
            cx += tileSide;
            if (cx == sheetSide) {
                cx = 0;
                cy += tileSide;
            }
            if (cy == sheetSide) open = false;
        }
    });
    return sheets;
}

void fraMirvoImp::onAutoGenerate(wxCommandEvent& event) {
    video& v = *gVideo;
    // Images go only into the folder of the pack as loaded for this game, drawn from
    // the tiles of the same game.
    if (!v.packMatchesCartridge() || !v.editorDataMatchesCartridge()) return;
    createFolder(v.packFolder);
    std::error_code ec;
    if (!std::filesystem::is_directory(v.packFolder, ec)) return;
    // An earlier run's image, perhaps redrawn since, is never overwritten: a name the
    // folder or the pack holds is taken.
    auto inPack = [&v](const std::string& name) {
        return std::any_of(v.packImages.begin(), v.packImages.end(),
                           [&](const packImage& image) { return image.fileName == name; });
    };
    bool added = false;
    if (!packEditorAllMode()) {
        const int32_t screen = screenShotChoice->GetSelection();
        if (size_t(screen) >= v.screenNames.size() || !isScreenName(v.screenNames[size_t(screen)])) return;
        const std::string name = freeFileName(v.packFolder, v.screenNames[size_t(screen)] + ".png", inPack);
        added = addGeneratedImage(v, generateScreenImage(v, gCartridge, screen), name);
    } else {
        int number = 0;
        for (const generatedImage& sheet : generateTileSheets(v, gCartridge)) {
            std::string name;
            do {
                name = std::to_string(++number) + ".png";
            } while (std::filesystem::exists(packFilePath(v.packFolder, name), ec) || inPack(name));
            added |= addGeneratedImage(v, sheet, name);
        }
    }
    if (added) packEdited();
    refreshPackEditor();
}
