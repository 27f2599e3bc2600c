/*
 * Records, for the pack editor, the tiles each frame draws. recordTile drops a tile when recording
 * is off, in the first frames, for an unmatched CHR-RAM cartridge, at a position outside the
 * recorded area or with an id out of range; it then builds a screenTile and makes sure the tile id
 * has a group in both sighting tables. A tile whose key and data no group mapping and no earlier
 * tile of the frame holds goes into frameNewTiles, and every tile goes once into frameAllTiles.
 * resetSightings must run first: until it sizes the two index arrays, recordTile records nothing.
 */
#include <algorithm>
#include <cstring>

#include "core/cartridge.h"
#include "core/globals.h"
#include "core/ppu.h"
#include "video/video.h"

namespace {

// The first frames of a game are not recorded: the console is still starting up.
constexpr uint32_t lastUnrecordedFrame = 20;

// Tile data takes part in a comparison only for CHR-RAM cartridges (data not null).
bool sameData(const uint8_t* a, const uint8_t* data) { return !data || std::memcmp(a, data, 16) == 0; }

bool inGroup(const tileGroup& group, paletteKey key, const uint8_t* data) {
    return std::any_of(group.mappings.begin(), group.mappings.end(), [&](const tileMapping& m) {
        return m.paletteKey == key && sameData(m.tileData, data);
    });
}

bool inList(const std::vector<screenTile>& list, int32_t tileId, paletteKey key, const uint8_t* data) {
    return std::any_of(list.begin(), list.end(), [&](const screenTile& t) {
        return t.tileId == tileId && t.paletteKey == key && sameData(t.tileData, data);
    });
}

// Whether a tile at (x, y) lies where recording takes it: `edge` is set for the strips
// along the screen's borders, which ignoreEdgeTiles leaves out.
bool recordedPosition(bool background, int32_t x, int32_t y, bool& edge) {
    // A background tile at x 4 or 244 and a sprite at x 12 count as edge tiles; from y 232 on,
    // nothing is recorded.
    if (y < 0 || y >= 232) return false;
    if (background ? (x < 0 || x > 248) : (x < 8 || x > 255)) return false;
    edge = y < 8 || y >= 224 || (background ? (x < 8 || x > 240) : (x < 16 || x > 248));
    return true;
}

void resetIndex(std::unique_ptr<int32_t[]>& index, int32_t count) {
    index.reset(new int32_t[count]);
    std::fill(index.get(), index.get() + count, -1);
}

}  // namespace

void video::resetSightings() {
    const int32_t count = std::max(tileIdCount, 0);
    resetIndex(firstSightingIndex, count);
    resetIndex(allSightingIndex, count);
    firstSightings.clear();
    allSightings.clear();
    frameNewTiles.clear();
    frameAllTiles.clear();
}

void video::recordTile(bool background, int32_t tileId, paletteKey key, int32_t chrAddress, int32_t x, int32_t y) {
    if (recordMode == 2 || gPpu->frameCounter <= lastUnrecordedFrame) return;
    const cartridge& cart = *gCartridge;
    const bool chrRam = cart.chrBanks == 0;
    if (chrRam && !chrRamMatch) return;
    bool edge = false;
    if (!recordedPosition(background, x, y, edge) || (edge && ignoreEdgeTiles)) return;
    if (tileId < 0 || tileId >= tileIdCount || !firstSightingIndex || !allSightingIndex) return;

    screenTile tile;
    tile.isBackground = background;
    tile.tileId = tileId;
    tile.paletteKey = key;
    tile.x = x;
    tile.y = y;
    const uint8_t* data = nullptr;
    if (chrRam) {
        if (chrAddress < 0 || static_cast<size_t>(chrAddress) + 16 > cart.chrRam.size()) return;
        std::memcpy(tile.tileData, cart.chrRam.data() + chrAddress, 16);
        data = tile.tileData;
    }

    int32_t& first = firstSightingIndex[tileId];
    // A key already met earlier in this frame counts as seen, so a tile repeated across the screen
    // enters frameNewTiles only once.
    const bool seen = (first >= 0 && inGroup(firstSightings[first], key, data)) ||
                      inList(frameNewTiles, tileId, key, data);
    if (first < 0) {
        tileGroup group;
        group.defaultIndex = background ? 0 : 1;
        group.tileId = tileId;
        first = static_cast<int32_t>(firstSightings.size());
        firstSightings.push_back(std::move(group));
    }
    int32_t& all = allSightingIndex[tileId];
    if (all < 0) {
        all = static_cast<int32_t>(allSightings.size());
        // The entry is a copy of the group as it stands now, so later changes to firstSightings do
        // not reach it.
        allSightings.push_back(firstSightings[first]);
    }
    if (seen) {
        // Only the first position in the frame of each tile id, key and data is kept.
        if (!inList(frameAllTiles, tileId, key, data)) frameAllTiles.push_back(tile);
        return;
    }
    frameNewTiles.push_back(tile);
    frameAllTiles.push_back(tile);
}
