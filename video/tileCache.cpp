#include <algorithm>
#include <cstring>

#include "core/cartridge.h"
#include "core/globals.h"
#include "video/video.h"

namespace {

// Slot n is a block of 32 x 4 texels, 64 slots to a band of four rows.
constexpr int slotsPerBand = 64;
constexpr int slotWidth = 32;
constexpr int slotHeight = 4;
// A slot holds a row of at most 32 texels: scale 4.
constexpr int maxScale = 4;

// One cache's arrays, so the background and sprite caches share their code.
struct cacheView {
    atlasSlot* slots;
    uint8_t* states;
    std::vector<uint16_t>* buckets;
    uint32_t* pixels;
    uint16_t& cursor;
    uint16_t& highWater;
    uint16_t& uploadStart;
    bool& wrapped;
    int slotCount;
};

cacheView viewOf(video& v, bool background) {
    if (background)
        return {v.bgSlots,   v.bgSlotStates, v.bgBuckets,   v.bgAtlasPixels,    v.bgCursor,
                v.bgHighWater, v.bgUploadStart, v.bgWrapped, video::bgSlotCount};
    return {v.spriteSlots,     v.spriteSlotStates,  v.spriteBuckets, v.spriteAtlasPixels, v.spriteCursor,
            v.spriteHighWater, v.spriteUploadStart, v.spriteWrapped, video::spriteSlotCount};
}

uint32_t* texelsAt(uint32_t* pixels, int x, int y) { return pixels + static_cast<size_t>(y) * video::atlasWidth + x; }

tileLocation locationOf(int slot, const atlasSlot& s) {
    return {slotWidth * (slot % slotsPerBand), slotHeight * (slot / slotsPerBand), s.scale, s.brightness};
}

// Tile data takes part in the key only for CHR-RAM cartridges (data not null).
bool sameKey(const atlasSlot& s, int32_t tileId, uint8_t row, paletteKey key, const uint8_t* data) {
    return s.tileId == tileId && s.row == row && s.paletteKey == key &&
           (!data || std::memcmp(s.tileData, data, sizeof s.tileData) == 0);
}

// The first slot from the cursor on that this frame does not use, or -1 after a whole round.
int freeSlot(const cacheView& cache) {
    int slot = cache.cursor;
    for (int visited = 0; visited < cache.slotCount; ++visited) {
        if (cache.states[slot] != 1) return slot;
        slot = slot + 1 == cache.slotCount ? 0 : slot + 1;
    }
    return -1;
}

// The console's own row: pattern value 0 is transparent, 1-3 the key's colours.
void fillFromPattern(uint32_t* texel, const uint32_t* palette, paletteKey key, uint8_t low, uint8_t high) {
    const uint32_t colours[4] = {0, palette[key & 63], palette[key >> 16 & 63], palette[key >> 24 & 63]};
    for (int bit = 7; bit >= 0; --bit) *texel++ = colours[(high >> bit & 1) << 1 | (low >> bit & 1)];
}

void releaseSlots(const cacheView& cache) {
    // Once the cursor has come round, any slot may hold a row: the mark stays at the end.
    if (cache.wrapped) cache.highWater = static_cast<uint16_t>(cache.slotCount);
    cache.highWater = std::max(cache.highWater, cache.cursor);
    std::fill(cache.states, cache.states + cache.highWater, 0);
    cache.uploadStart = cache.cursor;
    cache.wrapped = false;
}

}  // namespace

const tileMapping* video::packMappingOf(int32_t tileId, paletteKey key, const uint8_t* data) const {
    const bool chrRom = gCartridge && gCartridge->chrBanks > 0;
    if (!usePack || !(chrRamMatch || chrRom) || tileId < 0 || !packGroupIndex || tileId >= packTileIdCount)
        return nullptr;
    const int32_t groupIndex = packGroupIndex[tileId];
    if (groupIndex < 0 || static_cast<size_t>(groupIndex) >= packGroups.size()) return nullptr;
    const tileGroup& group = packGroups[static_cast<size_t>(groupIndex)];
    for (const tileMapping& m : group.mappings)
        if (m.paletteKey == key && (!data || std::memcmp(m.tileData, data, sizeof m.tileData) == 0)) return &m;
    if (group.defaultIndex >= 0 && static_cast<size_t>(group.defaultIndex) < group.mappings.size())
        return &group.mappings[static_cast<size_t>(group.defaultIndex)];
    return nullptr;
}

const uint32_t* video::packRectangleOf(const tileMapping& m) const {
    // A hand-edited file may name an image that is not there, a rectangle outside it
    // or an image that failed to load (0x0): the row then shows the console's pixels.
    if (packScale < 1 || packScale > maxScale || m.sourceIndex < 0) return nullptr;
    const size_t image = static_cast<size_t>(m.sourceIndex);
    if (image >= packImages.size() || image >= packPixels.size()) return nullptr;
    const int64_t width = packImages[image].width, height = packImages[image].height, side = 8 * packScale;
    if (m.x < 0 || m.y < 0 || m.x + side > width || m.y + side > height ||
        static_cast<int64_t>(packPixels[image].size()) < width * height)
        return nullptr;
    return packPixels[image].data() + m.y * width + m.x;
}

tileLocation video::lookupTile(bool background, int32_t tileId, uint8_t row, paletteKey key, uint8_t low,
                               uint8_t high, int32_t chrAddress) {
    row &= 7;  // the second tile of an 8x16 sprite comes as rows 8-15
    const uint8_t* data = nullptr;
    uint8_t chrBytes[16] = {};
    if (gCartridge && gCartridge->chrBanks == 0) {
        const std::vector<uint8_t>& chrRam = gCartridge->chrRam;
        if (chrAddress >= 0 && static_cast<size_t>(chrAddress) + sizeof chrBytes <= chrRam.size())
            std::memcpy(chrBytes, chrRam.data() + chrAddress, sizeof chrBytes);
        data = chrBytes;
    }

    // A row repeated along a line (sky, floor) is found without a bucket.
    if (background && tileId != -1 && lastBgSlotValid && lastBgSlot < bgSlotCount &&
        sameKey(bgSlots[lastBgSlot], tileId, row, key, data)) {
        bgSlotStates[lastBgSlot] = 1;
        return locationOf(lastBgSlot, bgSlots[lastBgSlot]);
    }

    const cacheView cache = viewOf(*this, background);
    const uint8_t bucket = static_cast<uint8_t>(static_cast<uint32_t>(tileId) * 8 + row);
    if (tileId != -1) {
        for (const uint16_t slot : cache.buckets[bucket]) {
            if (!sameKey(cache.slots[slot], tileId, row, key, data)) continue;
            cache.states[slot] = 1;
            lastBgSlot = slot;
            lastBgSlotValid = background;
            return locationOf(slot, cache.slots[slot]);
        }
    }

    const tileMapping* mapping = tileId == -1 ? nullptr : packMappingOf(tileId, key, data);
    const uint32_t* source = mapping ? packRectangleOf(*mapping) : nullptr;
    int slot = freeSlot(cache);
    if (slot < 0) {
        if (!background) return overflowRow(key, low, high);
        // The hooks look up at most 33 x 240 background rows a frame, fewer than the
        // slots; a caller beyond that replaces the cursor's row even if it is in use.
        slot = cache.cursor;
    }
    lastBgSlot = static_cast<uint16_t>(slot);
    lastBgSlotValid = background;

    atlasSlot& s = cache.slots[slot];
    const tileLocation at = locationOf(slot, s);
    if (source) {
        s.scale = packScale;
        s.brightness = mapping->brightness;
        const size_t imageWidth = static_cast<size_t>(packImages[static_cast<size_t>(mapping->sourceIndex)].width);
        const int side = 8 * packScale;
        for (int k = 0; k < packScale; ++k)
            std::copy_n(source + (static_cast<size_t>(row) * packScale + k) * imageWidth, side,
                        texelsAt(cache.pixels, at.x, at.y + k));
    } else {
        s.scale = 1;
        s.brightness = 1.0f;
        fillFromPattern(texelsAt(cache.pixels, at.x, at.y), palette, key, low, high);
    }

    if (slot + 1 == cache.slotCount) {
        cache.cursor = 0;
        cache.wrapped = true;
    } else {
        cache.cursor = static_cast<uint16_t>(slot + 1);
    }
    if (cache.states[slot] != 255) {  // listed in the bucket of the row it held
        std::vector<uint16_t>& old = cache.buckets[s.bucket];
        old.erase(old.begin() + s.bucketPosition);
        for (size_t i = s.bucketPosition; i < old.size(); ++i) --cache.slots[old[i]].bucketPosition;
    }
    cache.states[slot] = 1;
    s.tileId = tileId;
    s.row = row;
    s.paletteKey = key;
    std::memcpy(s.tileData, chrBytes, sizeof s.tileData);
    s.bucket = bucket;
    s.bucketPosition = static_cast<uint16_t>(cache.buckets[bucket].size());
    cache.buckets[bucket].push_back(static_cast<uint16_t>(slot));
    return {at.x, at.y, s.scale, s.brightness};
}

tileLocation video::overflowRow(paletteKey key, uint8_t low, uint8_t high) {
    // Every sprite slot holds a row of this frame: the row goes into the atlas's spare
    // lower half, a place of its own for the frame, drawn from the console's pixels.
    // The hooks emit at most 1920 sprite rows a frame, so the 1024 places suffice.
    const int place = spriteOverflowCount < spriteSlotCount ? spriteOverflowCount++ : spriteSlotCount - 1;
    lastBgSlotValid = false;
    const tileLocation at{slotWidth * (place % slotsPerBand),
                          spareSpriteRow + slotHeight * (place / slotsPerBand), 1, 1.0f};
    fillFromPattern(texelsAt(spriteAtlasPixels, at.x, at.y), palette, key, low, high);
    return at;
}

void video::uploadRows(bool background, int& startRow, int& endRow) const {
    const uint16_t start = background ? bgUploadStart : spriteUploadStart;
    const uint16_t cursor = background ? bgCursor : spriteCursor;
    startRow = slotHeight * (start / slotsPerBand);
    endRow = slotHeight * (cursor / slotsPerBand) + slotHeight;
    // After a wrap the rows run from the start's band to the end, then from the top to
    // the cursor's band; when those meet, every slot row goes up.
    if ((background ? bgWrapped : spriteWrapped) && endRow >= startRow) {
        startRow = 0;
        endRow = slotHeight * (background ? bgSlotCount : spriteSlotCount) / slotsPerBand;
    }
}

void video::emptyTileCache() {
    std::memset(bgSlotStates, 255, sizeof bgSlotStates);
    std::memset(spriteSlotStates, 255, sizeof spriteSlotStates);
    for (auto& bucket : bgBuckets) bucket.clear();
    for (auto& bucket : spriteBuckets) bucket.clear();
    bgUploadStart = spriteUploadStart = 0;
    bgCursor = spriteCursor = 0;
    bgHighWater = spriteHighWater = 0;
    bgWrapped = spriteWrapped = false;
    spriteOverflowCount = 0;
    lastBgSlot = bgSlotCount;
    lastBgSlotValid = false;
    tileCacheStale = false;
    cacheBasis = currentCacheBasis();
}

void video::packEdited() { tileCacheStale = true; }

video::tileCacheBasis video::currentCacheBasis() const {
    tileCacheBasis basis;
    basis.usePack = usePack;
    basis.chrRamMatch = chrRamMatch;
    basis.packScale = packScale;
    std::copy(std::begin(palette), std::end(palette), std::begin(basis.palette));
    return basis;
}

bool video::tileCacheBasis::operator==(const tileCacheBasis& other) const {
    return usePack == other.usePack && chrRamMatch == other.chrRamMatch && packScale == other.packScale &&
           std::equal(std::begin(palette), std::end(palette), std::begin(other.palette));
}

void video::emptyStaleTileCache() {
    if (tileCacheStale || !(cacheBasis == currentCacheBasis())) emptyTileCache();
}

void video::releaseFrameSlots() {
    releaseSlots(viewOf(*this, true));
    releaseSlots(viewOf(*this, false));
    spriteOverflowCount = 0;
}
