#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/coreLinks.h"
#include "video/tileTypes.h"

// The video object: the game window and its renderer, the palette, the graphics-pack
// model, the pack-editor data, the video settings and the requests the hot keys raise.
class video : public videoRequests {
public:
    video();
    ~video();

    // The main window's refresh of its graphics pack editor page; null without one.
    void (*packEditorRefresh)() = nullptr;

    // settings
    int32_t screenSizeMode = 1;     // 0 256x240, 1 512x480, 2 1024x960, 3 custom
    int32_t customWidth = 256;
    int32_t customHeight = 240;
    bool usePack = true;
    uint8_t recordMode = 0;         // 0 automatic, 1 manual, 2 none
    bool ignoreEdgeTiles = false;
    bool chrRamMatch = false;
    int32_t captureRate = 5;

    // colours: NES colour n as R<<24 | G<<16 | B<<8 | 0xFF
    uint32_t palette[64];

    // tile ids of the loaded cartridge: CHR-ROM banks x 512, or PRG-ROM banks x 1024
    int32_t tileIdCount = 0;

    // graphics-pack model
    std::vector<packImage> packImages;
    std::vector<std::vector<uint32_t>> packPixels;  // parallel to packImages
    std::vector<tileGroup> packGroups;
    std::unique_ptr<int32_t[]> packGroupIndex;      // per tile id; absent until the first load
    uint8_t packScale = 2;
    // What the model was loaded for: it is written back only there (packMatchesCartridge).
    std::string packFolder;
    int32_t packTileIdCount = 0;
    bool packChrRam = false;
    void clearPack();
    void loadPack();
    bool savePack();
    void addPackImage(const std::string& fileName);
    bool packMatchesCartridge() const;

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
    };
    std::vector<pendingConversion> pendingConversions;  // under pendingConversionsLock
    std::mutex pendingConversionsLock;
    bool converterRunning = false;                      // under pendingConversionsLock
    std::thread converter;
    uint32_t captureCount = 0;                          // numbers the intermediate files
    void captureScreen(bool resample);
    void saveScreenImage(const std::string& path, bool resample);
    void convertScreenImages();
    void finishConversions();
    // The captures and pack-editor data of a drawn frame, before the buffers are swapped.
    void runFrameTriggers();
};

extern video* gVideo;

// Tile ids of a cartridge: CHR-ROM banks x 512, or PRG-ROM banks x 1024 with CHR RAM.
class cartridge;
int32_t tileIdCountOf(const cartridge& game);
