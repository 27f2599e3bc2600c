/*
 * Builds the video object's CPU-side state and unregisters it on destruction. The constructor
 * fills the line arrays, vertex stores and atlases with their empty values, empties the tile cache
 * and registers the object in gLinks. The destructor clears gRenderer and gLinks only where they
 * point at this object.
 */
#include "video/video.h"

#include <algorithm>
#include <cstring>

#include "core/palette.h"

video* gVideo = nullptr;

video::video() {
    setDefaultPalette();
    std::fill(std::begin(lineXOffsets), std::end(lineXOffsets), 255);
    std::memset(lineFlags, 0, sizeof lineFlags);
    std::fill(std::begin(bgTexcoordStore), std::end(bgTexcoordStore), noTile);
    std::memset(spritePositionStore, 0, sizeof spritePositionStore);
    std::memset(spriteTexcoordStore, 0, sizeof spriteTexcoordStore);
    std::memset(bgAtlasPixels, 0, sizeof bgAtlasPixels);
    std::memset(spriteAtlasPixels, 0, sizeof spriteAtlasPixels);
    emptyTileCache();
    // Until a window maps the GL buffers, the hooks write their vertices into the CPU-side stores.
    pointStreamingAtStores();
    gLinks.video = this;
}

video::~video() {
    if (gRenderer == this) gRenderer = nullptr;
    finishConversions();
    clearPack();
    if (gLinks.video == this) gLinks.video = nullptr;
}

void video::setDefaultPalette() { ::setDefaultPalette(palette); }

void video::pointStreamingAtStores() {
    bgTexcoords = bgTexcoordStore;
    spritePositions = spritePositionStore;
    spriteTexcoords = spriteTexcoordStore;
    streamingMapped = false;
}
