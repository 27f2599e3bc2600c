#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/platform.h"
#include "core/coreLinks.h"
#include "core/renderer.h"
#include "video/sharedList.h"
#include "video/tileTypes.h"

struct SDL_Window;

// Where a tile row lies in its atlas, as a lookup returns it.
struct tileLocation {
    int32_t x = 0;  // texels
    int32_t y = 0;
    uint8_t scale = 1;
    float brightness = 1.0f;
};

// One slot of a tile cache: the key of the row it holds (tile id, row, palette key and,
// for CHR-RAM cartridges, the tile's bytes), where its bucket lists it, and how its
// texels are drawn.
struct atlasSlot {
    uint8_t scale = 1;          // the pack scale for a pack image, 1 for the console's pixels
    int32_t tileId = 0;         // -1 allowed
    uint8_t row = 0;            // 0-7
    uint32_t paletteKey = 0;
    uint8_t tileData[16] = {};  // CHR-RAM cartridges only
    uint8_t bucket = 0;
    uint16_t bucketPosition = 0;
    float brightness = 1.0f;
};

// The video object: the game window and its renderer, the palette, the graphics-pack
// model, the pack-editor data, the video settings and the requests the hot keys raise.
// Its CPU side (the hooks, the tile lookup, the atlases and line arrays, recording)
// makes no GL or window call; the GL side lives in glResources.cpp, videoSession.cpp
// and frameDraw.cpp and runs only while a window with its context exists.
class video : public videoRequests, public renderer {
public:
    static constexpr int atlasWidth = 2048;
    static constexpr int bgAtlasHeight = 512;
    static constexpr int spriteAtlasHeight = 128;
    static constexpr int bgSlotCount = 8192;
    static constexpr int spriteSlotCount = 1024;
    static constexpr int visibleLines = 240;
    static constexpr int cellsPerLine = 33;
    static constexpr int bgVertexCount = visibleLines * cellsPerLine * 6;  // 47520
    static constexpr int maxSpriteQuads = 1920;                            // 8 slots x 240 lines
    static constexpr int spriteVertexCount = maxSpriteQuads * 6;
    // NTSC frame period: 1 / 60.0988 s.
    static constexpr double ntscFrameMicroseconds = 1e6 / 60.0988;
    // A frame more late than this many periods moves the deadline to now.
    static constexpr int maxLateFrames = 4;
    // The u coordinate of a background cell no tile was ever drawn into: shows nothing.
    static constexpr float noTile = -1.0f;

    video();
    ~video() override;
    video(const video&) = delete;
    video& operator=(const video&) = delete;

    // The main window's refresh of its graphics pack editor page; null without one.
    void (*packEditorRefresh)() = nullptr;

    // window
    SDL_Window* window = nullptr;  // null between sessions and when opening failed
    void* glContext = nullptr;     // the window's SDL_GLContext
    bool windowOpen = false;       // the last beginSession opened its window

    // settings
    int32_t screenSizeMode = 1;     // 0 256x240, 1 512x480, 2 1024x960, 3 custom
    int32_t customWidth = 256;
    int32_t customHeight = 240;
    bool usePack = true;
    uint8_t recordMode = 0;         // 0 automatic, 1 manual, 2 none
    bool ignoreEdgeTiles = false;
    bool chrRamMatch = false;
    int32_t captureRate = 5;

    // pacing, in microseconds of pacingClock
    int64_t (*pacingClock)() = monotonicMicroseconds;  // tests put a clock of their own here
    double frameDeadline = 0;       // when the last drawn frame was due
    double frameInterval = ntscFrameMicroseconds;  // 0 draws every frame at once
    bool frameNotDue = false;       // the completed frame waits for its time

    // colours: NES colour n as R<<24 | G<<16 | B<<8 | 0xFF
    uint32_t palette[64];

    // shader interface (GL names; 0 and -1 while no window is open)
    unsigned bgProgram = 0, spriteProgram1 = 0, spriteProgram2 = 0;
    unsigned bgVertexShader = 0, sprite1VertexShader = 0, sprite2VertexShader = 0;
    unsigned bgFragmentShader = 0, sprite1FragmentShader = 0, sprite2FragmentShader = 0;
    int32_t bgTextureLocation = -1, xOffsetLocation = -1, flagsLocation = -1;
    int32_t sprite1TextureLocation = -1, sprite2TextureLocation = -1;
    int32_t flagsSP1Location = -1, flagsSP2Location = -1;
    int32_t cellsLocation = -1;  // the background program's view of its texcoord buffer
    int32_t bgPositionAttribute = -1, bgTexcoordAttribute = -1;
    int32_t sprite1PositionAttribute = -1, sprite1TexcoordAttribute = -1;
    int32_t sprite2PositionAttribute = -1, sprite2TexcoordAttribute = -1;
    unsigned atlasSampler = 0, xOffsetSampler = 0, flagsSampler = 0;
    unsigned vertexArray = 0;  // the one vertex array object a core context needs

    // line arrays: per scanline the fine-X scroll (255 no background) and the shader flags
    // (1 background left, 2 sprites left, 4/8/16 emphasis red/green/blue, 32 greyscale)
    unsigned xOffsetTexture = 0, flagsTexture = 0;
    uint8_t lineXOffsets[256];
    uint8_t lineFlags[256];

    // vertex buffers; the three streaming pointers point into the mapped GL buffers while
    // a window is open and between frames, else into the CPU-side stores below
    unsigned bgPositionBuffer = 0, bgTexcoordBuffer = 0;
    unsigned bgTexcoordTexture = 0;  // bgTexcoordBuffer as a buffer texture of floats
    unsigned spritePositionBuffer = 0, spriteTexcoordBuffer = 0;
    float* bgTexcoords;
    int16_t* spritePositions;
    float* spriteTexcoords;
    int32_t bgTexcoordSize = bgVertexCount * 3 * static_cast<int32_t>(sizeof(float));  // 570240
    uint16_t spriteQuadCount = 0;
    bool streamingMapped = false;  // the GL buffers are mapped into the pointers
    float bgTexcoordStore[bgVertexCount * 3];
    int16_t spritePositionStore[spriteVertexCount * 3];
    float spriteTexcoordStore[spriteVertexCount * 3];

    // atlases, row-major, texels R<<24 | G<<16 | B<<8 | A
    uint32_t bgAtlasPixels[bgAtlasHeight * atlasWidth];
    uint32_t spriteAtlasPixels[spriteAtlasHeight * atlasWidth];
    unsigned bgAtlasTexture = 0, spriteAtlasTexture = 0;

    // tile caches: slot n is the 32x4 texel block at (32 (n mod 64), 4 (n / 64)); the
    // sprite slots fill the atlas's upper 64 rows. Slot states: 255 never used (in no
    // bucket), 0 cached, 1 used in this frame (not replaced before prepareFrame).
    static constexpr int bucketCount = 256;
    static constexpr int spareSpriteRow = 64;  // the sprite atlas's rows from here hold overflow rows
    atlasSlot bgSlots[bgSlotCount];
    atlasSlot spriteSlots[spriteSlotCount];
    uint8_t bgSlotStates[bgSlotCount];
    uint8_t spriteSlotStates[spriteSlotCount];
    // A key's bucket is the low 8 bits of tile id x 8 + row; each lists its slots in order.
    std::vector<uint16_t> bgBuckets[bucketCount];
    std::vector<uint16_t> spriteBuckets[bucketCount];
    uint16_t bgUploadStart = 0, spriteUploadStart = 0;
    uint16_t bgCursor = 0, spriteCursor = 0;
    uint16_t bgHighWater = 0, spriteHighWater = 0;
    // The cursor passed the last slot in this frame: the upload and prepareFrame then
    // cover the slots on both sides of the wrap.
    bool bgWrapped = false, spriteWrapped = false;
    // Sprite rows of this frame that found every sprite slot in use.
    uint16_t spriteOverflowCount = 0;
    uint16_t lastBgSlot = bgSlotCount;  // slot of the latest lookup, bgSlotCount none
    bool lastBgSlotValid = false;       // it was a background lookup on the current line

    // tile ids of the loaded cartridge: CHR-ROM banks x 512, or PRG-ROM banks x 1024
    int32_t tileIdCount = 0;

    // graphics-pack model
    // Images in "<img>" order; the lines naming one file share its record and pixels.
    sharedList<packImage> packImages;
    sharedList<std::vector<uint32_t>> packPixels;   // parallel to packImages
    std::vector<tileGroup> packGroups;
    std::unique_ptr<int32_t[]> packGroupIndex;      // per tile id; absent until the first load
    uint8_t packScale = 2;
    // What the model was loaded for: savePack writes it back there whatever was loaded
    // since; the editors that work with the loaded game check packMatchesCartridge.
    std::string packFolder;
    int32_t packTileIdCount = 0;
    bool packChrRam = false;
    // The pixels one pack may hold, a buffer that several images share counted once: far
    // beyond any real pack (136 screens of 256x240 at scale 4), and an image that would
    // pass it stays without pixels, so no file can exhaust the memory. A load also
    // charges against it what refused images cost to decode.
    static constexpr uint64_t maxPackPixels = uint64_t(1) << 27;
    uint64_t packPixelLimit = maxPackPixels;
    void clearPack();
    void loadPack();
    packSaveResult savePack();
    // Decodes the pack folder's file (a new one, or one the editor just wrote) and
    // appends its record and pixels; a file that is no PNG, or would pass the limit,
    // gets a record of 0x0 without pixels.
    void addPackImage(const std::string& fileName);
    bool packMatchesCartridge() const;
    uint64_t packPixelsHeld() const;

    // palettes and colour helpers
    bool loadPalette(const std::string& path);
    float brightnessRatio(paletteKey candidate, paletteKey base) const;
    bool isDarkerColour(uint16_t base, uint16_t candidate) const;
    void mapDarkPalettes();

    // pack-editor data
    std::vector<std::string> screenNames;
    std::vector<std::string> screenLabels;          // "/" means none
    std::vector<tileGroup> firstSightings;
    std::unique_ptr<int32_t[]> firstSightingIndex;  // per tile id, -1 none
    std::vector<tileGroup> allSightings;
    std::unique_ptr<int32_t[]> allSightingIndex;
    std::vector<screenTile> frameNewTiles;
    std::vector<screenTile> frameAllTiles;
    // What the data was loaded for: it is written back only there.
    std::string editFolder;
    int32_t editorTileIdCount = 0;                  // entries of the two sighting indexes
    bool editorChrRam = false;
    bool editorRecordingStopped = false;            // the edit folder cannot be written this game
    void writeEditorData();
    bool writeScreenList();
    void loadEditorData();
    void rewriteScreenData();
    void removeRedundantScreens();
    bool editorDataMatchesCartridge() const;

    // screen capture: the window is written as a BMP at once, a worker makes the PNG
    struct pendingConversion {
        std::string imagePath;   // the PNG to make
        std::string bitmapPath;  // the capture's own intermediate BMP
        bool oncePerGame = false;  // continuous capture: only the game's first failure is logged
    };
    std::vector<pendingConversion> pendingConversions;  // under pendingConversionsLock
    std::mutex pendingConversionsLock;
    bool converterRunning = false;                      // under pendingConversionsLock
    bool continuousFailureLogged = false;               // under pendingConversionsLock; this game
    std::thread converter;
    uint32_t captureCount = 0;                          // numbers the intermediate files
    uint32_t continuousCountedFrame = UINT32_MAX;       // the PPU frame continuous capture counted last
    void captureScreen(bool resample);
    // Every failed write is logged, with oncePerGame only the first of the game.
    void saveScreenImage(const std::string& path, bool resample, bool oncePerGame = false);
    void logCaptureFailure(const std::string& path, const std::string& problem, bool oncePerGame);
    void convertScreenImages();
    void finishConversions();
    // The captures and pack-editor data of a drawn frame, before the buffers are swapped.
    void runFrameTriggers();

    // the built-in colours into palette (video.cpp)
    void setDefaultPalette();

    // session (videoSession.cpp)
    void beginSession();
    void endSession();
    void clearScreen();

    // GL resources (glResources.cpp)
    unsigned compileShader(const std::string& name, unsigned stage);
    // The file names are those of the two shaders, for the log.
    unsigned linkProgram(unsigned vertexShader, unsigned fragmentShader, const char* vertexName,
                         const char* fragmentName);
    unsigned createSampler();
    void createBuffers();
    void createTextures();
    void uploadAtlas(int32_t location, int unit, unsigned texture, unsigned sampler, int height,
                     const uint32_t* pixels, int startRow, int endRow);

    // frame drawing (frameDraw.cpp): drawFrame when the PPU has completed a frame (it
    // sets frameNotDue while the frame waits for its time), prepareFrame after a frame
    // that was drawn, unless the game is paused
    void drawFrame();
    void prepareFrame();
    // Draws the current frame again into the back buffer and reads it back, top row
    // first, R<<24 | G<<16 | B<<8 | A; empty without a window.
    void readFrame(std::vector<uint32_t>& pixels, int& width, int& height);

    // pacing (framePacing.cpp): true when the completed frame is due, moving the deadline
    bool frameDue();

    // renderer hooks (rendererHooks.cpp)
    void beginFrame() override;
    void beginLine(uint16_t line) override;
    void emitBackgroundTile(uint16_t line, uint8_t column) override;
    void emitSpriteRow(uint16_t line, uint16_t dot, uint8_t slot) override;

    // tile cache (tileCache.cpp)
    tileLocation lookupTile(bool background, int32_t tileId, uint8_t row, paletteKey key, uint8_t low,
                            uint8_t high, int32_t chrAddress);
    void emptyTileCache();
    // The cache's part of a new frame: slots used in the drawn one become filled ones.
    void releaseFrameSlots();
    // The atlas rows filled since the last prepareFrame (always the cursor's band); an
    // end row below the start row means two runs, from the start to the end of the
    // slot rows and from the top to the end row.
    void uploadRows(bool background, int& startRow, int& endRow) const;
    // The pack was edited while a game runs (a mapping or an image added, removed or
    // changed): the cache empties at the next frame start, so no stale replacement
    // stays on screen. clearPack, loadPack, addPackImage and mapDarkPalettes call it
    // themselves; changes of usePack, chrRamMatch, packScale and palette are seen there
    // without it.
    void packEdited();
    // At a frame start: empties the cache when the pack or what it was filled under changed.
    void emptyStaleTileCache();
    // The pack mapping of a missed row, or null: by palette key (and tile data), else
    // the tile's default.
    const tileMapping* packMappingOf(int32_t tileId, paletteKey key, const uint8_t* data) const;
    // The top-left pixel of a mapping's 8 x packScale square rectangle, or null when it
    // does not lie whole inside a loaded image.
    const uint32_t* packRectangleOf(const tileMapping& m) const;

    // recording for the pack editor (tileRecording.cpp)
    // Index arrays of tileIdCount entries, all -1, and empty sighting tables.
    void resetSightings();
    void recordTile(bool background, int32_t tileId, paletteKey key, int32_t chrAddress, int32_t x, int32_t y);

private:
    // Appends the record and pixels of a pack folder file. charged is what the pack has
    // cost so far and grows by what the decode went through, whether it ends in an image
    // or a refusal: at a load, where a file cannot be chosen again, every decode, so that
    // files refused on the way cannot each take the limit's work anew.
    void appendPackImage(const std::string& fileName, uint64_t& charged);

    // What the cached rows were filled under.
    struct tileCacheBasis {
        bool usePack = true;
        bool chrRamMatch = false;
        uint8_t packScale = 2;
        uint32_t palette[64] = {};
        bool operator==(const tileCacheBasis& other) const;
    };
    tileCacheBasis cacheBasis;
    bool tileCacheStale = false;
    tileCacheBasis currentCacheBasis() const;
    tileLocation overflowRow(paletteKey key, uint8_t low, uint8_t high);

    void pointStreamingAtStores();
    void mapStreamingBuffers();
    void unmapStreamingBuffers();
    void drawPasses();
    void createPrograms();
    bool openWindow();
    void forgetGlObjects();
    void writeBackgroundCell(uint16_t line, int cell);
};

extern video* gVideo;

// Tile ids of a cartridge: CHR-ROM banks x 512, or PRG-ROM banks x 1024 with CHR RAM.
class cartridge;
int32_t tileIdCountOf(const cartridge& game);
// Whether a GL_VERSION text ("4.5 (Core Profile) Mesa ...") is at least major.minor.
bool offersGlVersion(const char* versionText, int major, int minor);
