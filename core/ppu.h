#pragma once
#include <cstdint>

#include "core/stateIo.h"

class mapper;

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
    // The CPU's read through the bus: syncs, then reads, except that a status read
    // whose line's flags follow from the state at that line's start is answered
    // from there, with the PPU left behind (see ppuStatusAhead.cpp).
    uint8_t busRead(uint8_t index);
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
    // Derived, not saved: the flags the status read sees on the line whose dot 0 the
    // PPU stands at, valid until it runs or anything changes (settle clears it).
    static constexpr uint16_t noDot = 0xFFFF;
    struct statusForecast {
        bool valid = false;
        uint16_t line = 0;
        uint8_t hit = 0, overflow = 0;       // once the line's dot 0 has run
        uint16_t hitDot = noDot, overflowDot = noDot;  // the dot each rises at
        uint64_t covering = 0;  // a visible line's sprites (see spritesCovering)
    } forecast;
    uint32_t lastStatusRead = 0;  // the CPU's dot at the last status read
    uint8_t readStatusAhead();
    bool forecastLine();
    bool sprite0HitAhead(uint16_t& hitDot) const;
    uint16_t overflowDotAhead(uint64_t covering) const;

    // Derived, not saved: the sprites covering each visible line, mapped from the OAM
    // and the sprite height kept with the map, and used for as long as both still match
    // (height 0: nothing mapped). OAM and the height cannot change during a catch-up, so
    // one check serves all of it.
    struct coverageMap {
        uint8_t oam[256] = {};
        uint8_t height = 0;
        uint64_t lines[240] = {};
    } coverage;
    bool coverageChecked = false;
    uint64_t spritesCovering();
    uint64_t spritesCoveringNow();

    void lineSetUp();
    void pixelDot();
    void spriteDot(uint16_t d);
    bool spriteSpan(uint16_t a, uint16_t b);
    // Sprite 0 can still raise the hit on this line (its pixels aside).
    bool sprite0CanHit(uint8_t y, bool hitThisFrame) const {
        return sprite0ThisLine && y != 0xFF && !sprite0Hit && !hitThisFrame && spriteRows[0] < spriteHeight &&
               bgOn && spritesOn;
    }
    // Sprite 0's pixels `first` to 7 from dot d on, up to dot `end`: the first dot whose
    // sprite pixel and background pixel (opaque(dot)) are both opaque, or noDot. The
    // hit never comes at dot 255, nor in dots 0-7 unless both left columns show.
    template <class backgroundOpaque>
    uint16_t sprite0HitDot(uint8_t attributes, uint16_t d, uint16_t first, uint16_t end,
                           backgroundOpaque opaque) const {
        const bool leftShown = bgLeft && spritesLeft;
        if (end > 255) end = 255;
        for (uint16_t c = first; c < 8 && d < end; ++c, ++d) {
            if (d < 8 && !leftShown) continue;
            const int b = (attributes & 0x40) ? c : 7 - c;
            if (((spritePatterns[0][0] | spritePatterns[0][1]) >> b & 1) && opaque(d)) return d;
        }
        return noDot;
    }
    // One unsigned comparison: a line above the sprite wraps to a large number.
    bool spriteCovers(uint8_t y) const { return static_cast<unsigned>(scanline - y) < spriteHeight; }
    // Past the eighth sprite: the hardware's overflow search bug, sprite number and
    // byte number both advancing, the byte number wrapping within the sprite.
    static uint16_t overflowSearchStep(uint16_t index) {
        return static_cast<uint16_t>((((index >> 2) + 1) << 2) | ((index + 1) & 3));
    }
    void startEvaluation();
    void evaluationDot(uint16_t d);
    // The fetches of dot d in a span of dots a to b - 1 of one group: a span that holds
    // both plane fetches of a tile makes them in one call.
    void backgroundFetch(uint16_t d, uint16_t a, uint16_t b);
    void fetchDot(uint16_t d, uint16_t a, uint16_t b);
    void nextFetchColumn();
    uint16_t tilePatternAddress(uint8_t column) const {
        return static_cast<uint16_t>((lineTiles[column] << 4) | bgPatternBase);
    }
    uint8_t spriteRow(const uint8_t* entry) const;
    uint16_t spritePatternAddress(uint8_t tile) const;
    uint32_t idleDots() const;
    struct nametableRow {
        const uint8_t* tiles = nullptr;
        const uint8_t* attributes = nullptr;
        uint8_t shift = 0;
        // The attribute of tile x of the row.
        uint8_t palette(int x) const { return attributes[x >> 2] >> (shift | (x & 2)) & 3; }
    };
    void renderDots(uint16_t a, uint16_t b);
    void renderSpan(uint16_t a, uint16_t b, nametableRow& row);
    void visibleLineStart();
    void renderLine();
    void lineDots0To255();
    void evaluateLine();
    bool lookUpRow(nametableRow& row, uint16_t address) const;
    void fetchColumnRow(mapper& m, uint8_t c);
    void fetchBackgroundTiles(nametableRow& row, int count);
    void fetchBackgroundLine(nametableRow& row);
    void fetchSprites();
    void incrementY();
    void advanceAddress();
    bool rangesValid() const;
};

constexpr int ppuStateSize = 1101;
