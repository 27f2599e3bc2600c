#pragma once
#include <cstdint>

#include "core/stateIo.h"

// The picture unit: registers, raster timing, fetch buffers and sprite evaluation.
// It composes no pixels; the renderer (gRenderer) reads its line and sprite buffers.
class ppu {
public:
    uint8_t busLatch = 0;
    uint8_t renderingOn = 0;
    uint8_t nmiPending = 0;
    uint8_t frameComplete = 0;
    uint16_t dot = 0;
    uint16_t scanline = 0;
    uint32_t dotCounter = 0;
    uint32_t frameCounter = 0;
    uint8_t ctrl = 0;
    uint8_t mask = 0;
    uint8_t status = 0;
    uint8_t oamAddr = 0;
    uint8_t readBuffer = 0;
    uint8_t baseNametable = 0;
    uint8_t addressIncrement = 0;
    uint16_t spritePatternBase = 0;
    uint16_t bgPatternBase = 0;
    uint8_t tallSprites = 0;
    uint8_t spriteHeight = 0;
    uint8_t nmiEnable = 0;
    uint8_t greyscale = 0;
    uint8_t bgLeft = 0;
    uint8_t spritesLeft = 0;
    uint8_t bgOn = 0;
    uint8_t spritesOn = 0;
    uint8_t emphasisRed = 0;
    uint8_t emphasisGreen = 0;
    uint8_t emphasisBlue = 0;
    uint8_t spriteOverflow = 0;
    uint8_t sprite0Hit = 0;
    uint8_t sprite0HitThisFrame = 0;
    uint8_t vblank = 0;
    uint8_t vblankPrev = 0;
    uint8_t writeToggle = 0;
    uint8_t fineX = 0;
    uint16_t t = 0;
    uint16_t v = 0;
    uint8_t oamLatch = 0;
    uint8_t evalWriting = 0;
    uint16_t evalOamIndex = 0;
    uint16_t evalSecondaryIndex = 0;
    uint8_t evalFound = 0;
    uint8_t evalSeekingY = 0;
    uint8_t evalInRange = 0;
    uint8_t evalCopyCount = 0;
    uint8_t fineY = 0;
    uint8_t fetchColumn = 0;
    uint16_t fetchAddress = 0;
    uint8_t lineTiles[34] = {};
    uint8_t linePalettes[34] = {};
    uint8_t linePatterns[34][2] = {};
    int32_t lineTileIds[34];
    int32_t lineChrAddresses[34] = {};
    uint8_t spriteFetchIndex = 0;
    uint8_t spritePatterns[8][2] = {};
    uint8_t spriteRows[8] = {};
    int32_t spriteTileIds[8];
    int32_t spriteChrAddresses[8] = {};
    uint8_t sprite0NextLine = 0;
    uint8_t sprite0ThisLine = 0;
    uint8_t bgColumn = 0;
    uint8_t bgFineCounter = 0;
    uint16_t spritePixelCounters[8] = {};
    uint8_t lineSprites[8][4] = {};

    ppu();
    void reset();

    uint8_t readRegister(uint8_t index);              // 0-7, and 8 for $401F
    void writeRegister(uint8_t index, uint8_t value);  // 0-7; 8 sets only the bus latch
    void writeControl(uint8_t value);
    void writeMask(uint8_t value);
    void writeScroll(uint8_t value);
    void writeAddress(uint8_t value);
    void writeData(uint8_t value);
    uint8_t readStatus();
    uint8_t readOamData() const;
    uint8_t readData();

    void stepDot();
    // Steps until dotCounter reaches the target (unsigned comparison): the same dots
    // as calling stepDot that often, with the dots where nothing happens counted off.
    void catchUp(uint32_t targetDots);

    // The pass hands each CPU step's target here. The PPU runs at once only when the
    // target passes a dot the CPU sees without asking (the frame's end, the start of
    // vblank, a fetch that may raise the mapper's IRQ); otherwise the target waits for
    // sync, which every access to what the PPU reads or shows calls first. Running is
    // path-independent, so the late catch-up computes exactly the same.
    void advance(uint32_t targetDots) {
        pendingTarget = targetDots;
        if (targetDots > eventDot) catchUp(targetDots);
    }
    void sync() {
        if (dotCounter < pendingTarget) catchUp(pendingTarget);
    }
    // The frame end's reduction of dotCounter (after a sync).
    void removeDots(uint32_t n);
    // Finds the next dot the CPU sees without asking; again after a mapper write.
    void settle();

    void saveState(stateWriter& out);
    // Reads into a staging copy; commits and returns true only when every value is usable.
    bool loadState(stateReader& in);

private:
    // The state part's one field list, in file order (defined with the state part).
    template <class Io> void stateFields(Io& io);
    void decodeControl();
    void decodeMask();

    // Slots of lineSprites that hold a sprite (Y not $FF); derived, so not saved.
    uint8_t activeSlots = 0;
    // Derived, not saved: the target advance last handed over, and the dotCounter value
    // at which the next dot the CPU sees without asking begins.
    uint32_t pendingTarget = 0;
    uint32_t eventDot = 0;
    // Derived within one catch-up: the sprites covering each visible line.
    bool coverageWorthMapping = false;
    bool coverageMapped = false;
    uint64_t lineCoverage[240] = {};
    uint64_t spritesCovering();

    void lineSetUp();
    void pixelDot();
    void spriteDot(uint16_t d);
    void startEvaluation();
    void evaluationDot(uint16_t d);
    void backgroundFetch(uint16_t d);
    void fetchDot(uint16_t d);
    void nextFetchColumn();
    uint8_t spriteRow(const uint8_t* entry) const;
    uint16_t spritePatternAddress(uint8_t tile) const;
    uint32_t idleDots() const;
    void renderSpan(uint16_t a, uint16_t b);
    void visibleLineStart();
    void renderLine();
    void lineDots0To255();
    void evaluateLine();
    struct nametableRow {
        const uint8_t* tiles = nullptr;
        const uint8_t* attributes = nullptr;
        uint8_t shift = 0;
    };
    bool lookUpRow(nametableRow& row, uint16_t address) const;
    void fetchBackgroundTiles(nametableRow& row, int count);
    void fetchSprites();
    void incrementY();
    void advanceAddress();
    bool rangesValid() const;
};

constexpr int ppuStateSize = 1101;
