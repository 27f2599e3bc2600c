#include <algorithm>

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

        for (int s = 0; s < 8; ++s) {
            if (!(activeSlots >> s & 1)) continue;
            if (lineSprites[s][3]) --lineSprites[s][3];
            else ++spritePixelCounters[s];
        }
    }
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
    if (d == 0) {
        evalWriting = 1;
        evalOamIndex = 0;
        evalSecondaryIndex = 0;
        sprite0NextLine = 0;
        evalFound = 0;
        evalSeekingY = 1;
        evalInRange = 0;
        evalCopyCount = 32;
    }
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
    evalInRange = oamLatch <= scanline && scanline < oamLatch + spriteHeight;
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
        // The hardware's overflow search bug: sprite number and byte number both
        // advance, the byte number wrapping within the sprite without a carry.
        evalOamIndex = static_cast<uint16_t>((((evalOamIndex >> 2) + 1) << 2) | ((evalOamIndex + 1) & 3));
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

inline void ppu::backgroundFetch(uint16_t d) {
    const uint8_t c = fetchColumn;
    switch (d & 7) {
    case 1: {
        // Set from v at dot 320, the fetch address stays inside $2000-$2FFF: a name-table
        // byte, read as the bus would; only a loaded oddity takes the bus.
        if ((fetchAddress & 0xF000) != 0x2000) {
            lineTiles[c] = ppuBusRead(fetchAddress);
            break;
        }
        const uint16_t offset = fetchAddress & 0x3FF;
        const uint8_t table =
            gSysMemory->nametableMap[(((fetchAddress >> 10) & 1) << 1) | ((fetchAddress >> 11) & 1)] & 3;
        lineTiles[c] = offset < 0x3C0 ? gSysMemory->nametableTiles[table][offset]
                                      : gSysMemory->attributeTables[table][offset & 0x3F];
        break;
    }
    case 3:
        linePalettes[c] = gMapper->attributePalette(
            (fetchAddress >> 10) & 1, (fetchAddress >> 11) & 1, fetchAddress & 0x1F, (fetchAddress >> 5) & 0x1F);
        break;
    case 5:
        gMapper->fetchPattern(static_cast<uint16_t>((lineTiles[c] << 4) | bgPatternBase), fineY, true,
                              linePatterns[c][0], lineTileIds[c], lineChrAddresses[c]);
        break;
    case 7:
        gMapper->fetchPattern(static_cast<uint16_t>((lineTiles[c] << 4) | bgPatternBase), fineY, false,
                              linePatterns[c][1], lineTileIds[c], lineChrAddresses[c]);
        fetchColumn = static_cast<uint8_t>(c + 1);
        if ((fetchAddress & 0x1F) == 0x1F)
            fetchAddress = (fetchAddress & 0x0400) ? (fetchAddress & 0xFBE0) : ((fetchAddress & 0xFFE0) | 0x0400);
        else
            ++fetchAddress;
        break;
    default: break;
    }
}

inline void ppu::fetchDot(uint16_t d) {
    if (d < 256 || (d >= 320 && d < 336)) {
        backgroundFetch(d);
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
    const uint8_t tile = entry[1];
    if (phase == 5) {
        spriteRows[s] = static_cast<uint8_t>((entry[2] & 0x80) ? entry[0] + spriteHeight - scanline - 1
                                                              : scanline - entry[0]);
    }
    const uint16_t address = tallSprites ? static_cast<uint16_t>(((tile & 1) << 12) | ((tile & 0xFE) << 4))
                                         : static_cast<uint16_t>((tile << 4) | spritePatternBase);
    gMapper->fetchPattern(address, spriteRows[s], phase == 5, spritePatterns[s][phase == 5 ? 0 : 1],
                          spriteTileIds[s], spriteChrAddresses[s]);
    if (phase == 7) ++spriteFetchIndex;
}

void ppu::stepDot() {
    if (scanline < 240) {
        if (dot == 0) {
            if (scanline == 0) {
                if (gRenderer) gRenderer->beginFrame();
                ++frameCounter;
                sprite0HitThisFrame = 0;
            }
            if (gRenderer) gRenderer->beginLine(scanline);
        }
        if (renderingOn) {
            if (dot < 256) pixelDot();
            evaluationDot(dot);
            if (dot == 320) {
                fetchAddress = static_cast<uint16_t>((v & 0x0FFF) | 0x2000);
                fetchColumn = 0;
            }
            fetchDot(dot);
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
        if (scanline == 261 && renderingOn) fetchDot(dot);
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

// Dots a to b - 1 of a rendering line, all inside one eight-dot group and below 340,
// none of them dot 0. Within a group the pixel counters, the sprite evaluation and
// the fetches touch disjoint fields (the pixel reads columns at least one behind the
// fetch), so each runs over the span on its own, in dot order.
inline void ppu::renderSpan(uint16_t a, uint16_t b) {
    const bool visible = scanline < 240;
    if (a < 256) {
        if (visible) {
            if ((a & 7) == 0 && gRenderer) gRenderer->emitBackgroundTile(scanline, static_cast<uint8_t>(a >> 3));
            if (activeSlots) {
                for (uint16_t d = a; d < b; ++d) {
                    dot = d;
                    spriteDot(d);
                    if (++bgFineCounter == 8) {
                        ++bgColumn;
                        bgFineCounter = 0;
                    }
                }
            } else {
                const uint32_t fine = bgFineCounter + (b - a);
                bgColumn = static_cast<uint8_t>(bgColumn + fine / 8);
                bgFineCounter = static_cast<uint8_t>(fine % 8);
            }
            // Past the last sprite with nothing being copied, evaluation is idle.
            if (!(a >= 64 && evalOamIndex >= 256 && evalWriting && evalCopyCount == 0))
                for (uint16_t d = a; d < b; ++d) evaluationDot(d);
        }
        for (uint16_t d = a; d < b; ++d)
            if (d & 1) backgroundFetch(d);
    } else if (a < 320) {
        if (visible && a == 256) sprite0ThisLine = sprite0NextLine;
        for (uint16_t d = a; d < b; ++d) {
            if (!visible && d == 304) {
                v = static_cast<uint16_t>((v & 0x041F) | (t & 0xFBE0));
                fineY = (v >> 12) & 7;
            }
            fetchDot(d);
        }
    } else if (a < 336) {
        if (a == 320) {
            fetchAddress = static_cast<uint16_t>((v & 0x0FFF) | 0x2000);
            fetchColumn = 0;
        }
        for (uint16_t d = a; d < b; ++d)
            if (d & 1) backgroundFetch(d);
    }
    dot = b;
}

void ppu::catchUp(uint32_t targetDots) {
    while (dotCounter < targetDots) {
        const uint32_t left = targetDots - dotCounter;
        const uint16_t d = dot;
        uint32_t n;
        if (renderingOn && (scanline < 240 || scanline == 261)) {
            if (d == 0 || d == 340) {
                stepDot();
                continue;
            }
            const uint32_t groupEnd = d < 336 ? (d | 7u) + 1 : 340u;
            n = std::min(left, groupEnd - d);
            renderSpan(d, static_cast<uint16_t>(d + n));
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
}
