#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "base/platform.h"
#include "base/strings.h"
#include "core/cartridge.h"
#include "core/fileRead.h"
#include "core/fileWrite.h"
#include "core/globals.h"
#include "core/palette.h"
#include "video/graphicsPackGroups.h"
#include "video/graphicsPackLines.h"
#include "video/palettes.h"
#include "video/video.h"

namespace {

bool startsWith(const std::string& line, const char* marker, std::string& rest) {
    const std::string m(marker);
    if (line.compare(0, m.size(), m) != 0) return false;
    rest = line.substr(m.size());
    return true;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool existsAsNonFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !isFolder(path);
}

}  // namespace

int32_t tileIdCountOf(const cartridge& game) {
    return game.chrBanks > 0 ? game.chrBanks * 512 : game.prgBanks * 1024;
}

void video::clearPack() {
    if (!packGroupIndex) return;
    packEdited();
    packGroupIndex.reset();
    packGroups.clear();
    packPixels.clear();
    packImages.clear();
}

bool video::packMatchesCartridge() const {
    return packGroupIndex && gCartridge && gCartridge->loaded && gCartridge->getPackFolder() == packFolder &&
           tileIdCountOf(*gCartridge) == packTileIdCount && (gCartridge->chrBanks == 0) == packChrRam;
}

void video::loadPack() {
    packEdited();
    packTileIdCount = tileIdCount > 0 ? tileIdCount : 0;
    packGroupIndex = std::make_unique<int32_t[]>(packTileIdCount);
    std::fill(packGroupIndex.get(), packGroupIndex.get() + packTileIdCount, -1);
    packScale = 2;
    int32_t version = 0;
    ::setDefaultPalette(palette);
    packFolder = gCartridge ? gCartridge->getPackFolder() : std::string();
    packChrRam = gCartridge && gCartridge->chrBanks == 0;
    if (!gCartridge || existsAsNonFolder(packFolder)) return;

    // Mappings wait for the end of the file: an "<img>" line may follow its users.
    std::vector<packTileLine> tiles;
    // Each file is decoded once: the lines naming it again share its record and pixels.
    std::unordered_map<std::string, size_t> firstImageNamed;
    uint64_t charged = 0;
    const bool read = forEachLine(packFolder + "/hires.txt", [&](const std::string& line) {
        std::string rest;
        int32_t number;
        packTileLine tile;
        if (startsWith(line, "<ver>", rest)) {
            if (parseLeadingInt(rest, number)) version = number;
        } else if (startsWith(line, "<img>", rest)) {
            const auto named = firstImageNamed.find(rest);
            if (named == firstImageNamed.end()) {
                firstImageNamed.emplace(rest, packImages.size());
                appendPackImage(rest, charged);
            } else {
                packImages.pushShared(named->second);
                packPixels.pushShared(named->second);
            }
        } else if (startsWith(line, "<tile>", rest)) {
            if (parsePackTileLine(rest, version, packChrRam, packTileIdCount, tile)) tiles.push_back(tile);
        } else if (startsWith(line, "<scale>", rest)) {
            // An atlas slot holds tile rows of at most 32 texels.
            if (parseLeadingInt(rest, number) && (number == 1 || number == 2 || number == 4))
                packScale = static_cast<uint8_t>(number);
        }
    });
    if (!read) return;

    // A mapping of an image the pack does not have is kept, so a save writes it back;
    // the lookup draws the console's pixels for it.
    for (const packTileLine& tile : tiles) {
        tileGroup& group = groupOfTile(packGroups, packGroupIndex.get(), tile.tileId, -1);
        if (tile.isDefault) group.defaultIndex = static_cast<int32_t>(group.mappings.size());
        group.mappings.push_back(tile.mapping);
    }
    if (version >= 2) loadPalette(packFolder + "/palette.dat");
}

// The model knows the folder, tile ids and CHR kind it was loaded for and is written
// back there, whatever was loaded since: never into another game's folder. Only with
// no model, or one of no game, is there nothing right to write.
packSaveResult video::savePack() {
    if (!packGroupIndex || packFolder.empty()) return {"load the pack data of the game first."};
    createFolder(packFolder);
    if (!isFolder(packFolder)) return {"the folder " + packFolder + " cannot be made."};

    std::string text = "<ver>2\n<scale>" + formatPackNumber(int32_t(packScale)) + "\n";
    for (const packImage& image : packImages) text += "<img>" + image.fileName + lineEndFor(image.fileName);
    for (int32_t t = 0; t < packTileIdCount; ++t) {
        if (packGroupIndex[t] == -1) continue;
        const tileGroup& group = packGroups[packGroupIndex[t]];
        for (size_t i = 0; i < group.mappings.size(); ++i) {
            packTileLine tile{t, group.mappings[i], int32_t(i) == group.defaultIndex};
            text += "<tile>" + formatPackTileLine(tile, packChrRam) + "\n";
        }
    }
    const std::string hires = packFolder + "/hires.txt";
    const bool written = writeFileReplacing(hires, reinterpret_cast<const uint8_t*>(text.data()), text.size());

    uint8_t colours[192];
    for (int i = 0; i < 64; ++i) {
        colours[3 * i] = static_cast<uint8_t>(palette[i] >> 24);
        colours[3 * i + 1] = static_cast<uint8_t>(palette[i] >> 16);
        colours[3 * i + 2] = static_cast<uint8_t>(palette[i] >> 8);
    }
    const std::string paletteFile = packFolder + "/palette.dat";
    const bool paletteWritten = writeFileReplacing(paletteFile, colours, sizeof colours);
    if (!written) return {hires + " cannot be written."};
    if (!paletteWritten) return {paletteFile + " cannot be written."};
    return {};
}
