#include <algorithm>
#include <cstring>

#include "video/video.h"

namespace {

// Slot n is a block of 32 x 4 texels, 64 slots to a band of four rows.
constexpr int slotsPerBand = 64;
constexpr int slotWidth = 32;
constexpr int slotHeight = 4;

// One cache's arrays, so the background and sprite caches share their code.
struct cacheView {
    uint8_t* states;
    uint32_t* pixels;
    uint16_t& cursor;
    uint16_t& highWater;
    uint16_t& frameFills;
    int slotCount;
};

cacheView viewOf(video& v, bool background) {
    if (background)
        return {v.bgSlotStates, v.bgAtlasPixels, v.bgCursor, v.bgHighWater, v.bgFrameFills, video::bgSlotCount};
    return {v.spriteSlotStates, v.spriteAtlasPixels, v.spriteCursor, v.spriteHighWater, v.spriteFrameFills,
            video::spriteSlotCount};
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

void releaseSlots(const cacheView& cache, uint16_t& uploadStart) {
    // The cursor only moves forward between wraps, and a wrap marks every slot as
    // possibly in use, so the mark is the furthest the cursor has been.
    cache.highWater = std::max(cache.highWater, cache.cursor);
    std::fill(cache.states, cache.states + cache.highWater, 0);
    uploadStart = cache.cursor;
    cache.frameFills = 0;
}

}  // namespace

tileLocation video::lookupTile(bool background, int32_t tileId, uint8_t row, paletteKey key, uint8_t low,
                               uint8_t high, int32_t chrAddress) {
    const cacheView cache = viewOf(*this, background);
    tileLocation where;
    const int slot = freeSlot(cache);
    if (slot < 0) {
        where.found = false;
        return where;
    }
    where.x = slotWidth * (slot % slotsPerBand);
    where.y = slotHeight * (slot / slotsPerBand);

    // The console's own pixels: value 0 is transparent, 1-3 the key's colours.
    uint32_t* texel = cache.pixels + where.y * atlasWidth + where.x;
    const uint32_t colours[4] = {0, palette[key & 63], palette[key >> 16 & 63], palette[key >> 24 & 63]};
    for (int bit = 7; bit >= 0; --bit) *texel++ = colours[(high >> bit & 1) << 1 | (low >> bit & 1)];

    if (slot + 1 == cache.slotCount) {
        cache.cursor = 0;
        cache.highWater = static_cast<uint16_t>(cache.slotCount);
    } else {
        cache.cursor = static_cast<uint16_t>(slot + 1);
    }
    cache.states[slot] = 1;
    ++cache.frameFills;
    return where;
}

void video::emptyTileCache() {
    std::memset(bgSlotStates, 255, sizeof bgSlotStates);
    std::memset(spriteSlotStates, 255, sizeof spriteSlotStates);
    bgUploadStart = spriteUploadStart = 0;
    bgCursor = spriteCursor = 0;
    bgHighWater = spriteHighWater = 0;
    bgFrameFills = spriteFrameFills = 0;
}

void video::releaseFrameSlots() {
    releaseSlots(viewOf(*this, true), bgUploadStart);
    releaseSlots(viewOf(*this, false), spriteUploadStart);
}
