// The tile cache driven directly: keys, buckets and the line shortcut, rows from the
// pack's images or the console's pixels, the slot states across frames and wraps.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/core/ppuTestBench.h"
#include "video/graphicsPackGroups.h"
#include "video/palettes.h"
#include "video/video.h"

namespace {

// Colours 1, 2 and 3 of the palette.
const paletteKey key123 = makePaletteKey(1, 2, 3);

class tileCache : public ppuFixture {
protected:
    void SetUp() override {
        ppuFixture::SetUp();
        useChrRom();
        v = std::make_unique<video>();
        v->tileIdCount = 512;
        v->emptyTileCache();
    }
    void TearDown() override {
        v.reset();
        ppuFixture::TearDown();
    }
    void useChrRom() { ASSERT_TRUE(loadImage(inesBuilder(1, 1, 1))); }

    // An empty pack for tileIdCount tile ids, at the given scale.
    void emptyPack(uint8_t scale) {
        v->packTileIdCount = v->tileIdCount;
        v->packGroupIndex = std::make_unique<int32_t[]>(static_cast<size_t>(v->tileIdCount));
        std::fill(v->packGroupIndex.get(), v->packGroupIndex.get() + v->tileIdCount, -1);
        v->packScale = scale;
        v->emptyTileCache();
    }
    // An image whose pixel (x, y) is x << 24 | y << 8 | 0xFF, so every texel says where it came from.
    void addImage(int width, int height) {
        packImage image;
        image.width = width;
        image.height = height;
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(x) << 24 | y << 8 | 0xFF;
        v->packImages.push_back(image);
        v->packPixels.push_back(std::move(pixels));
    }
    tileMapping& addMapping(int32_t tileId, paletteKey key, int32_t x, int32_t y, float brightness = 1.0f,
                            bool isDefault = false, int32_t image = 0) {
        tileGroup& group = groupOfTile(v->packGroups, v->packGroupIndex.get(), tileId, -1);
        if (isDefault) group.defaultIndex = static_cast<int32_t>(group.mappings.size());
        group.mappings.push_back(tileMapping{image, key, {}, x, y, brightness});
        return group.mappings.back();
    }

    tileLocation bg(int32_t tileId, uint8_t row = 0, paletteKey key = key123, uint8_t low = 0xFF,
                    uint8_t high = 0x00, int32_t chrAddress = 0) {
        return v->lookupTile(true, tileId, row, key, low, high, chrAddress);
    }
    tileLocation sprite(int32_t tileId, uint8_t row = 0, paletteKey key = key123, uint8_t low = 0xFF,
                        uint8_t high = 0x00, int32_t chrAddress = 0) {
        return v->lookupTile(false, tileId, row, key, low, high, chrAddress);
    }
    std::vector<uint32_t> atlasRow(const uint32_t* atlas, const tileLocation& at, int k, int width) const {
        const uint32_t* first = atlas + static_cast<size_t>(at.y + k) * video::atlasWidth + at.x;
        return std::vector<uint32_t>(first, first + width);
    }
    // The console's row in one colour of key123.
    std::vector<uint32_t> consoleRow(uint8_t colour = 1) const { return std::vector<uint32_t>(8, v->palette[colour]); }

    // Every slot in use or cached is listed once, in its key's bucket, where it says.
    void expectBucketsConsistent(bool background) const {
        const atlasSlot* slots = background ? v->bgSlots : v->spriteSlots;
        const uint8_t* states = background ? v->bgSlotStates : v->spriteSlotStates;
        const std::vector<uint16_t>* buckets = background ? v->bgBuckets : v->spriteBuckets;
        const int count = background ? video::bgSlotCount : video::spriteSlotCount;
        std::vector<int> listed(static_cast<size_t>(count), 0);
        for (int b = 0; b < video::bucketCount; ++b)
            for (size_t i = 0; i < buckets[b].size(); ++i) {
                const uint16_t slot = buckets[b][i];
                ++listed[slot];
                EXPECT_EQ(slots[slot].bucket, b);
                EXPECT_EQ(slots[slot].bucketPosition, i);
                EXPECT_EQ(b, static_cast<uint8_t>(static_cast<uint32_t>(slots[slot].tileId) * 8 + slots[slot].row));
            }
        for (int slot = 0; slot < count; ++slot) ASSERT_EQ(listed[slot], states[slot] == 255 ? 0 : 1) << slot;
    }

    std::unique_ptr<video> v;
};

bool sameLocation(const tileLocation& a, const tileLocation& b) { return a.x == b.x && a.y == b.y; }

TEST_F(tileCache, aRowRepeatedAlongALineTakesTheShortcutUntilASpriteOrTheLineEnds) {
    const tileLocation first = bg(7, 3);
    EXPECT_TRUE(v->lastBgSlotValid);
    // With its bucket forgotten, only the shortcut can still find the row.
    v->bgBuckets[static_cast<uint8_t>(7 * 8 + 3)].clear();
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(sameLocation(bg(7, 3), first));
    EXPECT_EQ(v->bgCursor, 1);
    sprite(9);
    EXPECT_FALSE(v->lastBgSlotValid);
    EXPECT_FALSE(sameLocation(bg(7, 3), first));  // searched, not found, filled again
    EXPECT_EQ(v->bgCursor, 2);

    const tileLocation again = bg(8);
    v->bgBuckets[8 * 8].clear();
    v->beginLine(1);
    EXPECT_FALSE(v->lastBgSlotValid);
    EXPECT_FALSE(sameLocation(bg(8), again));
}

TEST_F(tileCache, keysAreCachedOncePerCacheAndFoundWhateverTheirState) {
    const tileLocation b = bg(5, 2), s = sprite(5, 2);
    EXPECT_EQ(v->bgCursor, 1);
    EXPECT_EQ(v->spriteCursor, 1);
    EXPECT_EQ(consoleRow(), atlasRow(v->bgAtlasPixels, b, 0, 8));
    EXPECT_EQ(consoleRow(), atlasRow(v->spriteAtlasPixels, s, 0, 8));
    // Row 10 of an 8x16 sprite is row 2 of its second tile; another key is another slot.
    EXPECT_TRUE(sameLocation(sprite(5, 10), s));
    EXPECT_FALSE(sameLocation(bg(5, 2, makePaletteKey(2, 2, 3)), b));
    EXPECT_FALSE(sameLocation(bg(5, 3), b));
    EXPECT_FALSE(sameLocation(bg(6, 2), b));
    v->prepareFrame();
    EXPECT_EQ(v->bgSlotStates[0], 0);
    EXPECT_TRUE(sameLocation(bg(5, 2), b));
    EXPECT_EQ(v->bgSlotStates[0], 1);
    EXPECT_EQ(v->bgCursor, 4);
    expectBucketsConsistent(true);
    expectBucketsConsistent(false);
}

TEST_F(tileCache, tileIdMinusOneFillsAFreshSlotEveryTime) {
    for (int i = 0; i < 3; ++i) {
        const tileLocation at = bg(-1, 4);
        EXPECT_EQ(at.x, 32 * i);
        EXPECT_EQ(at.scale, 1);
        EXPECT_EQ(atlasRow(v->bgAtlasPixels, at, 0, 8), consoleRow());
    }
    EXPECT_EQ(v->bgBuckets[248 + 4], (std::vector<uint16_t>{0, 1, 2}));
}

TEST_F(tileCache, aScaleFourMappingCopiesItsRowsTexelForTexel) {
    emptyPack(4);
    addImage(80, 140);
    addMapping(12, key123, 40, 100, 0.5f);
    const tileLocation at = bg(12, 3);
    EXPECT_EQ(at.scale, 4);
    EXPECT_EQ(at.brightness, 0.5f);
    // Row 3 at scale 4: image rows 112-115, columns 40-71.
    for (int k = 0; k < 4; ++k) {
        const std::vector<uint32_t> texels = atlasRow(v->bgAtlasPixels, at, k, 32);
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(texels[i], static_cast<uint32_t>(40 + i) << 24 | (112 + k) << 8 | 0xFF) << k << "," << i;
    }
    // Later hits, in this frame and the next, return the slot's scale and brightness.
    v->beginLine(1);
    v->prepareFrame();
    const tileLocation hit = bg(12, 3);
    EXPECT_TRUE(sameLocation(hit, at));
    EXPECT_EQ(hit.scale, 4);
    EXPECT_EQ(hit.brightness, 0.5f);
}

TEST_F(tileCache, aMappingIsChosenByPaletteKeyElseByTheTilesDefault) {
    emptyPack(1);
    addImage(64, 8);
    addMapping(3, makePaletteKey(1, 1, 1), 8, 0);
    addMapping(3, key123, 16, 0);
    addMapping(3, makePaletteKey(2, 2, 2), 24, 0, 1.0f, true);
    addMapping(4, makePaletteKey(1, 1, 1), 32, 0);  // no default: other keys show the console's row
    const auto firstTexel = [&](const tileLocation& at) { return v->bgAtlasPixels[at.y * video::atlasWidth + at.x]; };
    EXPECT_EQ(firstTexel(bg(3, 0, key123)), 16u << 24 | 0xFF);
    EXPECT_EQ(firstTexel(bg(3, 0, makePaletteKey(1, 1, 1))), 8u << 24 | 0xFF);
    EXPECT_EQ(firstTexel(bg(3, 0, makePaletteKey(15, 15, 15))), 24u << 24 | 0xFF);
    EXPECT_EQ(firstTexel(bg(4, 0, makePaletteKey(1, 1, 1))), 32u << 24 | 0xFF);
    const tileLocation own = bg(4, 0, key123);
    EXPECT_EQ(own.scale, 1);
    EXPECT_EQ(atlasRow(v->bgAtlasPixels, own, 0, 8), consoleRow());
    // A tile id beyond the pack's index has no mapping.
    EXPECT_EQ(bg(600).scale, 1);
}

// Rows that cannot come from the pack as mapped show the console's own pixels.
TEST_F(tileCache, mappingsOutsideTheirImagesAndPackSettingsOffGiveTheConsolesRow) {
    struct rowCase {
        const char* what;
        int32_t image, x, y;
        bool usePack = true;
        uint8_t scale = 2;
    };
    const rowCase cases[] = {
        {"inside", 0, 48, 48},
        {"image index past the images", 3, 0, 0},
        {"negative image index", -1, 0, 0},
        {"partly right of the image", 0, 50, 0},
        {"partly below the image", 0, 0, 60},
        {"wholly outside", 0, 1000, 1000},
        {"negative x", 0, -2, 0},
        {"an image that failed to load", 1, 0, 0},
        {"pack off", 0, 0, 0, false},
        {"scale beyond a slot", 0, 0, 0, true, 8},
    };
    for (const rowCase& c : cases) {
        SCOPED_TRACE(c.what);
        v->packImages.clear();
        v->packPixels.clear();
        v->packGroups.clear();
        emptyPack(c.scale);
        v->usePack = c.usePack;
        addImage(64, 64);
        v->packImages.push_back(packImage{});  // 0x0, no pixels
        v->packPixels.emplace_back();
        addMapping(20, key123, c.x, c.y, 2.0f, true, c.image);
        const tileLocation at = bg(20);
        if (c.x == 48) {
            EXPECT_EQ(at.scale, 2);
            EXPECT_EQ(at.brightness, 2.0f);
            EXPECT_EQ(atlasRow(v->bgAtlasPixels, at, 1, 1)[0], 48u << 24 | 49 << 8 | 0xFF);
            continue;
        }
        EXPECT_EQ(at.scale, 1);
        EXPECT_EQ(at.brightness, 1.0f);
        EXPECT_EQ(atlasRow(v->bgAtlasPixels, at, 0, 8), consoleRow());
    }
}

// Indexes a hand-edited pack, a stale model or a caller may give: none is followed
// outside its array, and the row shows the console's pixels.
TEST_F(tileCache, indexesOutOfRangeGiveTheConsolesRow) {
    struct indexCase {
        const char* what;
        void (*spoil)(video&);
        int32_t tileId;
    };
    const indexCase cases[] = {
        {"group index past the groups", [](video& o) { o.packGroupIndex[20] = 7; }, 20},
        {"default index past the mappings", [](video& o) { o.packGroups[0].defaultIndex = 3; }, 20},
        {"tile id past the pack's index", [](video&) {}, 512},
        {"negative tile id", [](video&) {}, -7},
        {"no pack loaded", [](video& o) { o.packGroupIndex.reset(); }, 20},
    };
    for (const indexCase& c : cases) {
        SCOPED_TRACE(c.what);
        v->packImages.clear();
        v->packPixels.clear();
        v->packGroups.clear();
        emptyPack(1);
        v->tileIdCount = 1024;  // the cartridge's ids outrun the pack's
        addImage(64, 64);
        addMapping(20, makePaletteKey(9, 9, 9), 0, 0, 2.0f, true);
        c.spoil(*v);
        const tileLocation at = bg(c.tileId);
        EXPECT_EQ(at.scale, 1);
        EXPECT_EQ(at.brightness, 1.0f);
        EXPECT_EQ(atlasRow(v->bgAtlasPixels, at, 0, 8), consoleRow());
    }
}

TEST_F(tileCache, chrRamAddressesOutsideTheChrRamReadNoBytes) {
    ASSERT_TRUE(loadImage(inesBuilder(1, 0, 1)));
    const int32_t size = static_cast<int32_t>(gCartridge->chrRam.size());
    for (const int32_t address : {-16, -1, size - 15, size, INT32_MAX}) {
        SCOPED_TRACE(address);
        const tileLocation at = bg(3, 0, key123, 0xFF, 0, address);
        EXPECT_EQ(atlasRow(v->bgAtlasPixels, at, 0, 8), consoleRow());
    }
    // All of them keyed by no bytes at all: one row, as zeroed CHR RAM would give.
    std::fill(gCartridge->chrRam.begin(), gCartridge->chrRam.begin() + 16, 0);
    EXPECT_EQ(v->bgCursor, 1);
    bg(3, 0, key123, 0xFF, 0, 0);
    EXPECT_EQ(v->bgCursor, 1);
}

TEST_F(tileCache, chrRamRowsAreKeyedByTheirBytesAndUseThePackOnlyWithChrRamMatch) {
    ASSERT_TRUE(loadImage(inesBuilder(1, 0, 1)));
    v->tileIdCount = 1024;
    emptyPack(1);
    addImage(16, 8);
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    std::memcpy(gCartridge->chrRam.data() + 0x40, bytes, 16);
    std::memcpy(addMapping(30, key123, 8, 0).tileData, bytes, 16);

    v->chrRamMatch = false;
    v->emptyTileCache();
    EXPECT_EQ(bg(30, 0, key123, 0xFF, 0, 0x40).scale, 1);
    v->chrRamMatch = true;
    v->emptyTileCache();
    const tileLocation mapped = bg(30, 0, key123, 0xFF, 0, 0x40);
    EXPECT_EQ(v->bgAtlasPixels[mapped.y * video::atlasWidth + mapped.x], 8u << 24 | 0xFF);
    // The same tile id with other bytes is another row, with no mapping of its bytes.
    gCartridge->chrRam[0x41] ^= 1;
    v->beginLine(2);
    const tileLocation changed = bg(30, 0, key123, 0xFF, 0, 0x40);
    EXPECT_FALSE(sameLocation(changed, mapped));
    EXPECT_EQ(atlasRow(v->bgAtlasPixels, changed, 0, 8), consoleRow());
    gCartridge->chrRam[0x41] ^= 1;
    EXPECT_TRUE(sameLocation(bg(30, 0, key123, 0xFF, 0, 0x40), mapped));
}

TEST_F(tileCache, theConsolesRowTakesColoursModulo64AndLeavesPatternZeroTransparent) {
    v->palette[0x0F] = 0x11223344;
    // Colour 1 = 0x4F (0x0F), colour 2 = 0x90 (0x10), colour 3 = 0xFF (0x3F); the
    // pattern runs 0, 1, 2, 3, 0, 1, 2, 3.
    const tileLocation at = bg(1, 0, makePaletteKey(0x4F, 0x90, 0xFF), 0x55, 0x33);
    const uint32_t c1 = v->palette[0x0F], c2 = v->palette[0x10], c3 = v->palette[0x3F];
    EXPECT_EQ(atlasRow(v->bgAtlasPixels, at, 0, 8), (std::vector<uint32_t>{0, c1, c2, c3, 0, c1, c2, c3}));
}

TEST_F(tileCache, moreSpriteKeysThanSlotsInOneFrameGetPlacesOfTheirOwn) {
    std::set<std::pair<int, int>> places;
    for (int i = 0; i < video::spriteSlotCount; ++i) places.insert({sprite(i).x, sprite(i).y});
    EXPECT_EQ(places.size(), static_cast<size_t>(video::spriteSlotCount));
    // 896 more rows, as 1920 sprite rows against 1024 slots give: none shares a place
    // with another row of the frame, and each shows its own pixels.
    for (int i = 0; i < 896; ++i) {
        const uint8_t colour = static_cast<uint8_t>(i % 3 + 1);
        const tileLocation at = sprite(2000 + i, 0, key123, colour & 1 ? 0xFF : 0, colour & 2 ? 0xFF : 0);
        EXPECT_GE(at.y, video::spareSpriteRow);
        EXPECT_EQ(at.scale, 1);
        EXPECT_TRUE(places.insert({at.x, at.y}).second) << i;
        EXPECT_EQ(atlasRow(v->spriteAtlasPixels, at, 0, 8), consoleRow(colour));
    }
    // The next frame finds every slot free again and the spare rows unused.
    v->prepareFrame();
    EXPECT_EQ(v->spriteOverflowCount, 0);
    EXPECT_EQ(v->spriteHighWater, video::spriteSlotCount);
    EXPECT_LT(sprite(5000).y, video::spareSpriteRow);
    expectBucketsConsistent(false);
}

TEST_F(tileCache, aWrapUploadsBothSidesAndFreesEverySlotAfterwards) {
    struct wrapCase {
        const char* what;
        int before, during;  // fills in the frame before and in the wrapping frame
        int startRow, endRow;
    };
    const wrapCase cases[] = {
        {"no wrap", 100, 200, 4, 20},
        {"wrap past the start's band", 1000, 100, 60, 8},
        // The cursor ends in the start's band, below the start: every row went up.
        {"wrap back into the start's band", 100, 1020, 0, 64},
        {"a whole round", 300, 1024, 0, 64},
    };
    for (const wrapCase& c : cases) {
        SCOPED_TRACE(c.what);
        v->emptyTileCache();
        int key = 0;
        for (int i = 0; i < c.before; ++i) sprite(key++);
        v->prepareFrame();
        for (int i = 0; i < c.during; ++i) sprite(key++);
        int startRow = -1, endRow = -1;
        v->uploadRows(false, startRow, endRow);
        EXPECT_EQ(startRow, c.startRow);
        EXPECT_EQ(endRow, c.endRow);
        v->prepareFrame();
        const bool wrapped = c.before + c.during >= video::spriteSlotCount;
        EXPECT_EQ(v->spriteHighWater, wrapped ? video::spriteSlotCount : c.before + c.during);
        EXPECT_TRUE(std::none_of(v->spriteSlotStates, v->spriteSlotStates + v->spriteHighWater,
                                 [](uint8_t s) { return s != 0; }));
        expectBucketsConsistent(false);
    }
}

TEST_F(tileCache, bucketsStayConsistentWhileSlotsAreReplacedFrameAfterFrame) {
    // 3000 keys a frame cycle through 8192 slots, one key in three seen the frame before.
    for (int frame = 0; frame < 12; ++frame) {
        for (int i = 0; i < 3000; ++i) bg(frame * 2000 + i, static_cast<uint8_t>(i % 8));
        v->beginLine(0);
        v->prepareFrame();
    }
    EXPECT_EQ(v->bgHighWater, video::bgSlotCount);
    expectBucketsConsistent(true);
    // A key of the last frame is still found; one of the first frames is long replaced.
    const uint16_t cursor = v->bgCursor;
    bg(11 * 2000 + 5, 5);
    EXPECT_EQ(v->bgCursor, cursor);
    bg(5, 5);
    EXPECT_NE(v->bgCursor, cursor);
}

TEST_F(tileCache, packEditsAndChangedSettingsEmptyTheCacheAtTheNextFrame) {
    emptyPack(2);
    addImage(32, 32);
    tileMapping& m = addMapping(40, key123, 0, 0, 1.0f, true);
    EXPECT_EQ(bg(40).scale, 2);
    v->prepareFrame();
    m.x = 16;  // the editor moves the mapping
    v->packEdited();
    EXPECT_EQ(v->bgCursor, 1);  // nothing changes inside the frame
    v->beginFrame();
    EXPECT_EQ(v->bgCursor, 0);
    EXPECT_EQ(v->bgSlotStates[0], 255);
    const tileLocation moved = bg(40);
    EXPECT_EQ(v->bgAtlasPixels[moved.y * video::atlasWidth + moved.x], 16u << 24 | 0xFF);
    v->prepareFrame();

    // The settings and the palette the rows were filled under.
    const auto changes = {+[](video& o) { o.usePack = false; }, +[](video& o) { o.packScale = 1; },
                          +[](video& o) { o.chrRamMatch = true; }, +[](video& o) { o.palette[1] ^= 0x100; }};
    for (const auto change : changes) {
        bg(41);
        v->prepareFrame();
        v->beginFrame();
        EXPECT_NE(v->bgCursor, 0);  // unchanged: the cache stays
        change(*v);
        v->beginFrame();
        EXPECT_EQ(v->bgCursor, 0);
    }
}

TEST_F(tileCache, thePackModelsOwnChangesEmptyTheCacheAtTheNextFrame) {
    struct modelCase {
        const char* what;
        void (*change)(video&);
    };
    const modelCase cases[] = {
        {"loadPack", [](video& o) { o.loadPack(); }},
        {"clearPack", [](video& o) { o.clearPack(); }},
        {"addPackImage", [](video& o) { o.addPackImage("missing.png"); }},
        {"mapDarkPalettes", [](video& o) { o.mapDarkPalettes(); }},
    };
    for (const modelCase& c : cases) {
        SCOPED_TRACE(c.what);
        emptyPack(2);
        v->resetSightings();
        bg(41);
        v->prepareFrame();
        c.change(*v);
        v->beginFrame();
        EXPECT_EQ(v->bgCursor, 0);
        EXPECT_EQ(v->bgSlotStates[0], 255);
    }
}

}  // namespace
