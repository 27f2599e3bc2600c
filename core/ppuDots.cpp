#include <algorithm>
#include <cstring>

#include "core/bus.h"
#include "core/globals.h"
#include "core/mapper.h"
#include "core/ppu.h"
#include "core/renderer.h"
#include "core/sysMemory.h"

// Dot 0 of a visible line with rendering on: the line's pixel counters start and
// the sprites evaluated on the previous line become this line's sprites.
inline void ppu::lineSetUp() {
    bgColumn = 0;
    bgFineCounter = fineX;
    const uint8_t* secondary = gSysMemory->secondaryOam;
    activeSlots = 0;
    for (int s = 0; s < 8; ++s) {
        spritePixelCounters[s] = 0;
        for (int b = 0; b < 4; ++b) lineSprites[s][b] = secondary[s * 4 + b];
        if (lineSprites[s][0] != 0xFF) activeSlots |= static_cast<uint8_t>(1 << s);
    }
}

inline void ppu::pixelDot() {
    const uint16_t d = dot;
    if ((d & 7) == 0 && gRenderer) gRenderer->emitBackgroundTile(scanline, static_cast<uint8_t>(d >> 3));
    if (d == 0) lineSetUp();
    if (activeSlots) spriteDot(d);
    if (++bgFineCounter == 8) {
        ++bgColumn;
        bgFineCounter = 0;
    }
}

inline void ppu::spriteDot(uint16_t d) {
    {
        if (gRenderer) {
            for (int s = 0; s < 8; ++s)
                if ((activeSlots >> s & 1) && lineSprites[s][3] == 0 && spritePixelCounters[s] == 0)
                    gRenderer->emitSpriteRow(scanline, d, static_cast<uint8_t>(s));
        }

        // Only slot 0 can be sprite 0, and being first in slot order it is the
        // front-most opaque sprite whenever its own pixel is opaque. Its row must lie
        // inside the sprite: line 0 shows sprites whose rows were fetched against line 261.
        if (sprite0ThisLine && (activeSlots & 1) && !sprite0Hit && !sprite0HitThisFrame &&
            lineSprites[0][3] == 0 && spritePixelCounters[0] < 8 && spriteRows[0] < spriteHeight &&
            bgOn && spritesOn && d < 255 && (d >= 8 || (bgLeft && spritesLeft))) {
            const uint8_t c = static_cast<uint8_t>(spritePixelCounters[0]);
            const int sb = (lineSprites[0][2] & 0x40) ? c : 7 - c;
            const int spritePixel = ((spritePatterns[0][1] >> sb & 1) << 1) | (spritePatterns[0][0] >> sb & 1);
            const int bb = 7 - bgFineCounter;
            const int bgPixel = ((linePatterns[bgColumn][1] >> bb & 1) << 1) | (linePatterns[bgColumn][0] >> bb & 1);
            if (spritePixel && bgPixel) sprite0Hit = sprite0HitThisFrame = 1;
        }

        // A counter passes at most a line's 256 dots; rendering switched on mid-line,
        // with no set-up at dot 0, would carry it on from the last line that had one.
        for (int s = 0; s < 8; ++s) {
            if (!(activeSlots >> s & 1)) continue;
            if (lineSprites[s][3]) --lineSprites[s][3];
            else if (spritePixelCounters[s] < 256) ++spritePixelCounters[s];
        }
    }
}

// Dot 0: the search starts over, with the 32 bytes of secondary OAM to clear first.
inline void ppu::startEvaluation() {
    evalWriting = 1;
    evalOamIndex = 0;
    evalSecondaryIndex = 0;
    sprite0NextLine = 0;
    evalFound = 0;
    evalSeekingY = 1;
    evalInRange = 0;
    evalCopyCount = 32;
}

inline void ppu::evaluationDot(uint16_t d) {
    if (d >= 256) {
        if (d == 256) sprite0ThisLine = sprite0NextLine;
        return;
    }
    uint8_t* secondary = gSysMemory->secondaryOam;
    if (d & 1) {
        if (evalWriting) {
            // The index never passes 31 while writing; the test keeps a loaded part harmless.
            if (evalCopyCount > 0 && evalSecondaryIndex < 32) secondary[evalSecondaryIndex++] = oamLatch;
        } else {
            // After eight sprites the index stands at 32; the read wraps to the first byte.
            oamLatch = secondary[evalSecondaryIndex & 31];
        }
        if (evalCopyCount && --evalCopyCount == 0) {
            evalSeekingY = 1;
            if (evalFound == 8) evalWriting = 0;
        }
        return;
    }
    if (d == 0) startEvaluation();
    if (d < 64) {
        oamLatch = 0xFF;
        return;
    }
    if (evalOamIndex >= 256) return;
    if (d == 64) evalSecondaryIndex = 0;
    oamLatch = gSysMemory->oam[evalOamIndex];
    if (!evalSeekingY) {
        ++evalOamIndex;
        return;
    }
    evalInRange = spriteCovers(oamLatch);
    if (evalInRange) {
        if (evalFound < 8) {
            if (evalFound == 0 && evalOamIndex == 0) sprite0NextLine = 1;
            ++evalFound;
        } else {
            spriteOverflow = 1;
        }
        evalSeekingY = 0;
        evalCopyCount = 4;
        ++evalOamIndex;
    } else if (evalFound < 8) {
        evalOamIndex = static_cast<uint16_t>(evalOamIndex + 4);
    } else {
        evalOamIndex = overflowSearchStep(evalOamIndex);
    }
}

inline void ppu::incrementY() {
    uint16_t fy = static_cast<uint16_t>(((v >> 12) & 7) + 1);
    if (fy == 8) {
        fy = 0;
        const uint16_t coarseY = (v >> 5) & 0x1F;
        if (coarseY == 31) v &= 0xFC1F;
        else if (coarseY == 29) v = (v & 0x0800) ? (v & 0xF41F) : ((v & 0xFC1F) | 0x0800);
        else v = static_cast<uint16_t>(v + 0x20);
    }
    fineY = static_cast<uint8_t>(fy);
    v = static_cast<uint16_t>((fy << 12) | (v & 0x0FFF));
}

inline uint8_t attributeFetch(uint16_t address) {
    return gMapper->attributePalette((address >> 10) & 1, (address >> 11) & 1, address & 0x1F, (address >> 5) & 0x1F);
}

// The next tile across, wrapping into the horizontally adjacent name table.
inline uint16_t nextTileAddress(uint16_t address) {
    if ((address & 0x1F) != 0x1F) return static_cast<uint16_t>(address + 1);
    return (address & 0x0400) ? (address & 0xFBE0) : ((address & 0xFFE0) | 0x0400);
}

// After a tile's last fetch: the next column and the next tile.
inline void ppu::nextFetchColumn() {
    ++fetchColumn;
    fetchAddress = nextTileAddress(fetchAddress);
}

inline void ppu::backgroundFetch(uint16_t d, uint16_t a, uint16_t b) {
    const uint8_t c = fetchColumn;
    switch (d & 7) {
    case 1: lineTiles[c] = ppuBusRead(fetchAddress); break;
    case 3: linePalettes[c] = attributeFetch(fetchAddress); break;
    case 5:
        if (d + 2 < b)
            gMapper->fetchTile(tilePatternAddress(c), fineY, linePatterns[c][0], linePatterns[c][1], lineTileIds[c],
                               lineChrAddresses[c]);
        else
            gMapper->fetchPattern(tilePatternAddress(c), fineY, true, linePatterns[c][0], lineTileIds[c],
                                  lineChrAddresses[c]);
        break;
    case 7:
        if (d < a + 2)
            gMapper->fetchPattern(tilePatternAddress(c), fineY, false, linePatterns[c][1], lineTileIds[c],
                                  lineChrAddresses[c]);
        nextFetchColumn();
        break;
    default: break;
    }
}

// Looks up the name-table row the fetch address lies on; false for a loaded address
// outside the tables, whose fetches take the bus.
inline bool ppu::lookUpRow(nametableRow& row, uint16_t address) const {
    if ((address & 0xF000) != 0x2000) return false;
    const uint8_t table = physicalTable(address);
    const uint16_t coarseY = (address >> 5) & 0x1F;
    const uint16_t rowOffset = coarseY * 32;
    row.tiles = rowOffset < 0x3C0 ? gSysMemory->nametableTiles[table] + rowOffset
                                  : gSysMemory->attributeTables[table] + (rowOffset - 0x3C0);
    row.attributes = gSysMemory->attributeTables[table] + ((coarseY & 0x1C) << 1);
    row.shift = (coarseY & 2) ? 4 : 0;
    return true;
}

// The pattern fetches of column c, whose tile is in: both planes of its row, straight
// from the pattern memory where the mapper allows. A background row lies inside one
// tile (fineY is below 8), so inside one CHR page.
inline void ppu::fetchColumnRow(mapper& m, uint8_t c) {
    const uint16_t patternAddress = tilePatternAddress(c);
    if (!m.readRow(patternAddress + fineY, linePatterns[c][0], linePatterns[c][1], lineTileIds[c],
                   lineChrAddresses[c]))
        m.fetchTile(patternAddress, fineY, linePatterns[c][0], linePatterns[c][1], lineTileIds[c],
                    lineChrAddresses[c]);
}

// The work of dots 1-7 of count fetch groups: name table, attribute and both pattern
// planes of each tile. Along a row of one name table the row is looked up once
// (row.tiles null: look it up again; callers that move the fetch address themselves
// clear it).
inline void ppu::fetchBackgroundTiles(nametableRow& row, int count) {
    mapper& m = *gMapper;
    uint8_t c = fetchColumn;
    uint16_t address = fetchAddress;
    for (int i = 0; i < count; ++i) {
        const uint8_t x = address & 0x1F;
        uint8_t tile, palette;
        if (row.tiles || lookUpRow(row, address)) {
            tile = row.tiles[x];
            palette = row.palette(x);
            // The last tile of the row: the next one is in the other table.
            if (x == 31) row.tiles = nullptr;
        } else {
            tile = ppuBusRead(address);
            palette = attributeFetch(address);
        }
        lineTiles[c] = tile;
        linePalettes[c] = palette;
        fetchColumnRow(m, c);
        ++c;
        address = nextTileAddress(address);
    }
    fetchColumn = c;
    fetchAddress = address;
}

// The same for the 32 groups of dots 0-255 at once, a name-table row's tiles taken as a
// run up to the table's edge.
inline void ppu::fetchBackgroundLine(nametableRow& row) {
    mapper& m = *gMapper;
    const uint16_t address = fetchAddress;
    const int x = address & 0x1F;
    if (!lookUpRow(row, address)) {
        fetchBackgroundTiles(row, 32);
        return;
    }
    uint8_t c = fetchColumn;
    const auto run = [&](int from, int to) {
        for (int i = from; i < to; ++i, ++c) {
            lineTiles[c] = row.tiles[i];
            linePalettes[c] = row.palette(i);
            fetchColumnRow(m, c);
        }
    };
    run(x, 32);
    // The rest of the line lies in the other table, along the same row.
    const uint16_t next = nextTileAddress(static_cast<uint16_t>(address | 0x1F));
    lookUpRow(row, next);
    run(0, x);
    row.tiles = nullptr;
    fetchColumn = c;
    fetchAddress = static_cast<uint16_t>(next + x);
}

// The row of a sprite found on this line, flipped vertically by attribute bit 7.
inline uint8_t ppu::spriteRow(const uint8_t* entry) const {
    return static_cast<uint8_t>((entry[2] & 0x80) ? entry[0] + spriteHeight - scanline - 1 : scanline - entry[0]);
}

inline uint16_t ppu::spritePatternAddress(uint8_t tile) const {
    return tallSprites ? static_cast<uint16_t>(((tile & 1) << 12) | ((tile & 0xFE) << 4))
                       : static_cast<uint16_t>((tile << 4) | spritePatternBase);
}

inline void ppu::fetchDot(uint16_t d, uint16_t a, uint16_t b) {
    if (d < 256 || (d >= 320 && d < 336)) {
        backgroundFetch(d, a, b);
        return;
    }
    if (d >= 320) return;
    if (d == 256) {
        spriteFetchIndex = 0;
        incrementY();
    } else if (d == 257) {
        v = static_cast<uint16_t>((v & ~0x041F) | (t & 0x041F));
    }
    const int phase = d & 7;
    if ((phase != 5 && phase != 7) || spriteFetchIndex >= 8) return;
    const uint8_t s = spriteFetchIndex;
    const uint8_t* entry = gSysMemory->secondaryOam + s * 4;
    const uint16_t address = spritePatternAddress(entry[1]);
    if (phase == 5) {
        spriteRows[s] = spriteRow(entry);
        if (d + 2 < b)
            gMapper->fetchTile(address, spriteRows[s], spritePatterns[s][0], spritePatterns[s][1], spriteTileIds[s],
                               spriteChrAddresses[s]);
        else
            gMapper->fetchPattern(address, spriteRows[s], true, spritePatterns[s][0], spriteTileIds[s],
                                  spriteChrAddresses[s]);
        return;
    }
    if (d < a + 2)
        gMapper->fetchPattern(address, spriteRows[s], false, spritePatterns[s][1], spriteTileIds[s],
                              spriteChrAddresses[s]);
    ++spriteFetchIndex;
}

inline void ppu::visibleLineStart() {
    if (scanline == 0) {
        if (gRenderer) gRenderer->beginFrame();
        ++frameCounter;
        sprite0HitThisFrame = 0;
    }
    if (gRenderer) gRenderer->beginLine(scanline);
}

void ppu::stepDot() {
    if (scanline < 240) {
        if (dot == 0) visibleLineStart();
        if (renderingOn) {
            if (dot < 256) pixelDot();
            evaluationDot(dot);
            if (dot == 320) {
                fetchAddress = static_cast<uint16_t>((v & 0x0FFF) | 0x2000);
                fetchColumn = 0;
            }
            fetchDot(dot, dot, dot + 1);
        } else if (dot == 0) {
            // The column counters start at every visible line, as the line set-up starts
            // them with rendering on: a line on which rendering is switched on mid-line
            // counts from its own start.
            bgColumn = 0;
            bgFineCounter = fineX;
        } else if (dot == 320) {
            fetchAddress = static_cast<uint16_t>((v & 0x0FFF) | 0x2000);
            fetchColumn = 0;
        }
    } else {
        if (scanline == 261) {
            if (dot == 0) vblank = spriteOverflow = sprite0Hit = 0;
            if (renderingOn && dot == 304) {
                v = static_cast<uint16_t>((v & 0x041F) | (t & 0xFBE0));
                fineY = (v >> 12) & 7;
            }
        }
        if (dot == 320) {
            fetchAddress = static_cast<uint16_t>((v & 0x0FFF) | 0x2000);
            fetchColumn = 0;
        }
        if (scanline == 261 && renderingOn) fetchDot(dot, dot, dot + 1);
        else if (scanline == 240 && dot == 340) vblank = 1;
    }

    if (++dot == 341) {
        dot = 0;
        if (++scanline == 240) frameComplete = 1;
        else if (scanline == 262) scanline = 0;
    }
    if (nmiEnable && vblank && !vblankPrev) nmiPending = 1;
    vblankPrev = vblank;
    ++dotCounter;
}

// Dots that only count: no fetch, no evaluation, no flag, no renderer call. Dot 340
// (the line wrap) and every dot that stepDot treats specially are excluded.
inline uint32_t ppu::idleDots() const {
    const uint16_t d = dot;
    if (d == 0 && (scanline < 240 || scanline == 261)) return 0;
    if (d <= 320) return 320u - d;
    return 340u - d;
}

// Dots a to b - 1 of the pixel counters, inside one group and none of them dot 0: the
// sprite rows that start there (in dot order, slot order within a dot, as stepping
// emits them), sprite 0's hit test and the countdowns, each over the span at once.
// False, with nothing done, where the span must be stepped dot by dot: a hit test
// reading the column this group fetches.
inline bool ppu::spriteSpan(uint16_t a, uint16_t b) {
    const uint16_t n = static_cast<uint16_t>(b - a);
    uint8_t start[8] = {};
    for (int s = 0; s < 8; ++s) {
        if (!(activeSlots >> s & 1)) continue;
        start[s] = lineSprites[s][3];
    }
    bool hit = false;
    if ((activeSlots & 1) && start[0] < n && spritePixelCounters[0] < 8 &&
        sprite0CanHit(lineSprites[0][0], sprite0HitThisFrame)) {
        const unsigned lastColumn = bgColumn + (bgFineCounter + n - 1u) / 8;
        if (fetchColumn >= bgColumn && fetchColumn <= lastColumn) return false;
        hit = sprite0HitDot(lineSprites[0][2], static_cast<uint16_t>(a + start[0]), spritePixelCounters[0], b,
                            [&](uint16_t d) {
                                const unsigned fine = bgFineCounter + (d - a);
                                const uint8_t* pattern = linePatterns[bgColumn + fine / 8];
                                return ((pattern[0] | pattern[1]) >> (7 - fine % 8) & 1) != 0;
                            }) != noDot;
    }
    if (gRenderer) {
        uint8_t order[8];
        int count = 0;
        for (int s = 0; s < 8; ++s) {
            if (!(activeSlots >> s & 1) || spritePixelCounters[s] != 0 || start[s] >= n) continue;
            int i = count++;
            for (; i > 0 && start[order[i - 1]] > start[s]; --i) order[i] = order[i - 1];
            order[i] = static_cast<uint8_t>(s);
        }
        for (int i = 0; i < count; ++i) {
            const uint8_t s = order[i];
            lineSprites[s][3] = 0;
            gRenderer->emitSpriteRow(scanline, static_cast<uint16_t>(a + start[s]), s);
        }
    }
    for (int s = 0; s < 8; ++s) {
        if (!(activeSlots >> s & 1)) continue;
        if (start[s] >= n) {
            lineSprites[s][3] = static_cast<uint8_t>(start[s] - n);
        } else {
            lineSprites[s][3] = 0;
            // Saturated as spriteDot saturates it.
            spritePixelCounters[s] = static_cast<uint16_t>(std::min(256, spritePixelCounters[s] + n - start[s]));
        }
    }
    if (hit) sprite0Hit = sprite0HitThisFrame = 1;
    return true;
}

// Dots a to b - 1 of a rendering line, all inside one eight-dot group and below 340,
// none of them dot 0. Within a group the pixel counters, the sprite evaluation and
// the fetches touch disjoint fields (spriteSpan makes sure the pixels read no column
// the group fetches), so each runs over the span on its own, in dot order. The row is
// the name-table row of the fetches, kept from group to group.
inline void ppu::renderSpan(uint16_t a, uint16_t b, nametableRow& row) {
    const bool visible = scanline < 240;
    const bool wholeFetch = (a & 7) <= 1 && b == (a | 7) + 1;
    if (a < 256) {
        if (visible) {
            if ((a & 7) == 0 && gRenderer) gRenderer->emitBackgroundTile(scanline, static_cast<uint8_t>(a >> 3));
            if (activeSlots && !spriteSpan(a, b)) {
                row.tiles = nullptr;
                for (uint16_t d = a; d < b; ++d) {
                    dot = d;
                    spriteDot(d);
                    if (++bgFineCounter == 8) {
                        ++bgColumn;
                        bgFineCounter = 0;
                    }
                    evaluationDot(d);
                    if (d & 1) backgroundFetch(d, d, static_cast<uint16_t>(d + 1));
                }
                return;
            }
            const uint32_t fine = bgFineCounter + (b - a);
            bgColumn = static_cast<uint8_t>(bgColumn + fine / 8);
            bgFineCounter = static_cast<uint8_t>(fine % 8);
            // Past the last sprite with nothing being copied, evaluation is idle.
            if (!(a >= 64 && evalOamIndex >= 256 && evalWriting && evalCopyCount == 0))
                for (uint16_t d = a; d < b; ++d) evaluationDot(d);
        }
    } else if (a < 320) {
        if (visible && a == 256) sprite0ThisLine = sprite0NextLine;
        for (uint16_t d = a; d < b; ++d) {
            if (!visible && d == 304) {
                v = static_cast<uint16_t>((v & 0x041F) | (t & 0xFBE0));
                fineY = (v >> 12) & 7;
            }
            fetchDot(d, a, b);
        }
        return;
    } else if (a < 336) {
        if (a == 320) {
            fetchAddress = static_cast<uint16_t>((v & 0x0FFF) | 0x2000);
            fetchColumn = 0;
            row.tiles = nullptr;
        }
    } else {
        return;
    }
    if (wholeFetch) {
        fetchBackgroundTiles(row, 1);
    } else {
        for (uint16_t d = a; d < b; ++d)
            if (d & 1) backgroundFetch(d, a, b);
        row.tiles = nullptr;
    }
}

// Dots a to b - 1 of a rendering line, none of them dot 0 or 340, group by group.
// Kept out of catchUp, whose whole-line path it would crowd.
[[gnu::noinline]] void ppu::renderDots(uint16_t a, uint16_t b) {
    nametableRow row;
    while (a < b) {
        const uint16_t end = std::min<uint16_t>(b, a < 336 ? static_cast<uint16_t>((a | 7) + 1) : 340);
        renderSpan(a, end, row);
        a = end;
    }
    dot = b;
}

// Dots 0-255 of a whole rendering line, in three passes that touch disjoint fields:
// the renderer calls in dot order with the fetches of each group after its calls, the
// sprite evaluation, and sprite 0's hit test. Fetch column 2 at dot 0 means every
// column the pixels read was fetched before the line or in an earlier group.
inline void ppu::lineDots0To255() {
    uint8_t order[8];  // active slots by X, then slot number
    uint8_t startX[8];
    int count = 0;
    for (int s = 0; s < 8; ++s) {
        if (!(activeSlots >> s & 1)) continue;
        startX[s] = lineSprites[s][3];
        int i = count++;
        for (; i > 0 && startX[order[i - 1]] > startX[s]; --i) order[i] = order[i - 1];
        order[i] = static_cast<uint8_t>(s);
    }

    nametableRow row;
    if (!gRenderer) {
        fetchBackgroundLine(row);
    } else {
        int next = 0;
        for (int group = 0; group < 32; ++group) {
            if (group) gRenderer->emitBackgroundTile(scanline, static_cast<uint8_t>(group));
            const int groupEnd = group * 8 + 8;
            for (; next < count && startX[order[next]] < groupEnd; ++next) {
                const uint8_t s = order[next];
                lineSprites[s][3] = 0;
                gRenderer->emitSpriteRow(scanline, startX[s], s);
            }
            fetchBackgroundTiles(row, 1);
        }
    }
    for (int s = 0; s < 8; ++s) {
        if (!(activeSlots >> s & 1)) continue;
        lineSprites[s][3] = 0;
        spritePixelCounters[s] = static_cast<uint16_t>(256 - startX[s]);
    }
    bgColumn = static_cast<uint8_t>((fineX + 256) / 8);
    bgFineCounter = fineX;

    evaluateLine();

    // Sprite 0's eight pixels against the background under them.
    if ((activeSlots & 1) && sprite0CanHit(lineSprites[0][0], sprite0HitThisFrame) &&
        sprite0HitDot(lineSprites[0][2], startX[0], 0, 256, [this](uint16_t d) {
            const int pixel = fineX + d;
            const uint8_t* pattern = linePatterns[pixel >> 3];
            return ((pattern[0] | pattern[1]) >> (7 - (pixel & 7)) & 1) != 0;
        }) != noDot)
        sprite0Hit = sprite0HitThisFrame = 1;
}

// Bit n: sprite n covers this line (a visible one). Games change OAM about once a
// frame, so the map of every line is mostly found still good.
uint64_t ppu::spritesCoveringNow() {
    const uint8_t* oam = gSysMemory->oam;
    if (coverage.height != spriteHeight || std::memcmp(coverage.oam, oam, sizeof coverage.oam) != 0) {
        std::memcpy(coverage.oam, oam, sizeof coverage.oam);
        coverage.height = spriteHeight;
        std::memset(coverage.lines, 0, sizeof coverage.lines);
        for (int n = 0; n < 64; ++n)
            for (int line = oam[4 * n], last = std::min(line + spriteHeight, 240); line < last; ++line)
                coverage.lines[line] |= uint64_t{1} << n;
    }
    return scanline < 240 ? coverage.lines[scanline] : 0;
}

inline uint64_t ppu::spritesCovering() {
    // A forecast for the line counted them already, and OAM cannot have changed since.
    if (forecast.valid && forecast.line == scanline) return forecast.covering;
    if (coverageChecked) return coverage.lines[scanline];
    coverageChecked = true;
    return spritesCoveringNow();
}

// Dots 0-255 of the sprite evaluation from its start at dot 0. Until the eighth
// sprite is found each sprite takes two dots, or eight when it is copied; from then
// on (the overflow search) and for a sprite that might not fit before dot 256 the
// dots run one by one.
inline void ppu::evaluateLine() {
    uint8_t* secondary = gSysMemory->secondaryOam;
    const uint8_t* oam = gSysMemory->oam;
    // Dots 0-63: the clearing, which leaves the index at 32 for dot 64 to reset.
    startEvaluation();
    std::memset(secondary, 0xFF, 32);
    evalCopyCount = 0;
    oamLatch = 0xFF;
    const uint64_t covering = spritesCovering();
    uint16_t index = 0;
    uint16_t d = 64;
    while (index < 256 && d + 8 <= 256) {
        // The sprites up to the next covering one are read and passed, two dots each,
        // as far as a sprite may still start before dot 249.
        const int n = index >> 2;
        const uint64_t ahead = covering >> n;
        const int passed = std::min(ahead ? __builtin_ctzll(ahead) : 64 - n, (248 - d) / 2 + 1);
        if (passed > 0) {
            oamLatch = oam[index + 4 * (passed - 1)];
            evalInRange = 0;
            index = static_cast<uint16_t>(index + 4 * passed);
            d = static_cast<uint16_t>(d + 2 * passed);
            continue;
        }
        oamLatch = oam[index];
        evalInRange = 1;
        if (evalFound == 0 && index == 0) sprite0NextLine = 1;
        for (int b = 0; b < 4; ++b) secondary[evalSecondaryIndex++] = oam[index + b];
        oamLatch = oam[index + 3];
        index = static_cast<uint16_t>(index + 4);
        d = static_cast<uint16_t>(d + 8);
        if (++evalFound == 8) {
            evalWriting = 0;
            break;
        }
    }
    evalOamIndex = index;
    if (index < 256 || !evalWriting)
        for (; d < 256; ++d) evaluationDot(d);
}

// Dots 256-320: the sprites found become next line's, y and x of v move on, and the
// eight sprite rows are fetched.
inline void ppu::fetchSprites() {
    sprite0ThisLine = sprite0NextLine;
    incrementY();
    v = static_cast<uint16_t>((v & ~0x041F) | (t & 0x041F));
    const uint8_t* secondary = gSysMemory->secondaryOam;
    mapper& m = *gMapper;
    // A class sets all eight CHR pages or none: one test for the line where it has none.
    const bool readable = m.chrPages[0] || m.chrRamRows;
    for (uint8_t s = 0; s < 8; ++s) {
        const uint8_t* entry = secondary + s * 4;
        spriteRows[s] = spriteRow(entry);
        const uint16_t address = spritePatternAddress(entry[1]);
        if (!readable || !m.readTile(address, spriteRows[s], spritePatterns[s][0], spritePatterns[s][1], spriteTileIds[s],
                        spriteChrAddresses[s]))
            m.fetchTile(address, spriteRows[s], spritePatterns[s][0], spritePatterns[s][1], spriteTileIds[s],
                        spriteChrAddresses[s]);
    }
    spriteFetchIndex = 8;
}

// A whole visible line with rendering on, from dot 0 to the next line's dot 0: the
// same work as 341 calls of stepDot, done by tile, by sprite and by line.
inline void ppu::renderLine() {
    visibleLineStart();
    if (gRenderer) gRenderer->emitBackgroundTile(scanline, 0);
    lineSetUp();
    lineDots0To255();
    fetchSprites();
    fetchAddress = static_cast<uint16_t>((v & 0x0FFF) | 0x2000);
    fetchColumn = 0;
    nametableRow row;
    fetchBackgroundTiles(row, 2);
    dot = 0;
    if (++scanline == 240) frameComplete = 1;
    if (nmiEnable && vblank && !vblankPrev) nmiPending = 1;
    vblankPrev = vblank;
    dotCounter += 341;
}

void ppu::catchUp(uint32_t targetDots) {
    coverageChecked = false;
    while (dotCounter < targetDots) {
        const uint32_t left = targetDots - dotCounter;
        const uint16_t d = dot;
        uint32_t n;
        if (renderingOn && (scanline < 240 || scanline == 261)) {
            if (d == 0 && scanline < 240 && fetchColumn == 2 && left >= 341) {
                renderLine();
                continue;
            }
            if (d == 0 || d == 340) {
                stepDot();
                continue;
            }
            n = std::min(left, 340u - d);
            renderDots(d, static_cast<uint16_t>(d + n));
        } else {
            n = std::min(left, idleDots());
            if (n == 0) {
                stepDot();
                continue;
            }
            dot = static_cast<uint16_t>(d + n);
        }
        // The blanking flag only moves at dots stepDot runs, so one test covers the span.
        if (nmiEnable && vblank && !vblankPrev) nmiPending = 1;
        vblankPrev = vblank;
        dotCounter += n;
    }
    settle();
}

void ppu::removeDots(uint32_t n) {
    dotCounter -= n;
    lastStatusRead -= n;
    pendingTarget = dotCounter;
    settle();
}

// The dots the CPU sees without asking: the wrap into line 240 (the frame is complete),
// dot 340 of line 240 (vblank starts, perhaps an NMI) and the first fetch that may
// raise the mapper's IRQ. A rising vblank left by a state load is taken at the next dot.
void ppu::settle() {
    constexpr uint32_t frameEndDot = 239 * 341 + 340, vblankDot = 240 * 341 + 340, frameDots = 262 * 341;
    const uint32_t position = scanline * 341u + dot;
    uint32_t ahead;
    if (vblank && !vblankPrev) ahead = 0;
    else if (position <= frameEndDot) ahead = frameEndDot - position;
    else if (position <= vblankDot) ahead = vblankDot - position;
    else ahead = frameDots - position + frameEndDot;
    if (gMapper) ahead = std::min(ahead, gMapper->quietFetchDots());
    eventDot = dotCounter + ahead;
    forecast.valid = false;
}
