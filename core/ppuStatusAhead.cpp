#include "core/bus.h"
#include "core/globals.h"
#include "core/mapper.h"
#include "core/ppu.h"
#include "core/sysMemory.h"

// A game waiting for sprite 0 or for vblank reads $2002 every few cycles. Syncing for
// each read would cut every line under the loop into dot groups. Instead the PPU runs
// to the start of the read's line, as whole lines, and the flags at the read's dot come
// from a forecast of that line: on a rendering line they rise only at the dots where
// sprite 0's hit and the overflow search come, which the state at the line's start
// decides for as long as nothing changes it. Whatever could change it syncs first,
// which runs the PPU and so clears the forecast.

uint8_t ppu::busRead(uint8_t index) {
    if (index == 2) {
        // A lone read syncs: splitting a catch-up in two costs more than the forecast
        // saves. Polling shows as reads less than a line apart.
        const bool polling = pendingTarget - lastStatusRead < 341;
        lastStatusRead = pendingTarget;
        if (polling && renderingOn && dotCounter < pendingTarget) return readStatusAhead();
    }
    sync();
    return readRegister(index);
}

uint8_t ppu::readStatusAhead() {
    const uint32_t ahead = pendingTarget - dotCounter;
    uint16_t lineDot;
    if (forecast.valid && ahead < 341) {
        // The PPU stands at the start of the read's line, whose forecast holds.
        lineDot = static_cast<uint16_t>(ahead);
    } else {
        constexpr uint32_t frameDots = 262 * 341;
        const uint32_t position = (scanline * 341u + dot + ahead) % frameDots;
        const uint16_t line = static_cast<uint16_t>(position / 341);
        lineDot = static_cast<uint16_t>(position % 341);
        // At a line's dot 0 the PPU is where a sync leaves it anyway; a line that began
        // before the PPU's dot is no longer at its start.
        const bool atStart = lineDot != 0 && ahead >= lineDot && (line < 240 || line == 261);
        if (atStart && dotCounter != pendingTarget - lineDot) catchUp(pendingTarget - lineDot);
        if (!atStart || !forecastLine()) {
            sync();
            return readStatus();
        }
    }
    // vblank and vblankPrev are clear on these lines, so the read clears nothing.
    const bool hit = forecast.hit || forecast.hitDot < lineDot;
    const bool overflow = forecast.overflow || forecast.overflowDot < lineDot;
    status = static_cast<uint8_t>((busLatch & 0x1F) | (overflow ? 0x20 : 0) | (hit ? 0x40 : 0));
    writeToggle = 1;
    return status;
}

// The forecast of the line at whose dot 0 the PPU stands (a visible line or line 261,
// with rendering on); false where stepping has to answer.
bool ppu::forecastLine() {
    if (scanline == 261) {
        // Dot 0 clears the three flags and nothing on the line raises one.
        forecast = {true, scanline, 0, 0, noDot, noDot, 0};
        return true;
    }
    // A visible line keeps vblank clear. Fetch column 2 at dot 0: the line fetches its
    // columns as every line that began normally does.
    if (vblank || vblankPrev || fetchColumn != 2 || (fetchAddress & 0xF000) != 0x2000) return false;
    uint16_t hitDot = noDot;
    if (!sprite0Hit && !sprite0HitAhead(hitDot)) return false;
    const uint64_t covering = spritesCoveringNow();
    const uint16_t overflowDot = spriteOverflow ? noDot : overflowDotAhead(covering);
    forecast = {true, scanline, sprite0Hit, spriteOverflow, hitDot, overflowDot, covering};
    return true;
}

// The fetch address n tiles across (n below 32), wrapping into the adjacent name table.
static uint16_t tileAddressAhead(uint16_t address, int n) {
    const int x = (address & 0x1F) + n;
    if (x < 32) return static_cast<uint16_t>(address + n);
    return static_cast<uint16_t>(((address ^ 0x0400) & ~0x1F) | (x - 32));
}

// The dot of sprite 0's hit on this line as stepping will find it, from the state at
// dot 0: the sprite evaluated on the line before (dot 0 copies it from the secondary
// OAM) and the two background columns under it, fetched already or read now as the
// line's own fetches will read them. False where a fetch cannot be read ahead.
bool ppu::sprite0HitAhead(uint16_t& hitDot) const {
    const uint8_t* entry = gSysMemory->secondaryOam;
    hitDot = noDot;
    // Line 0's dot 0 starts the frame with no hit recorded.
    if (!sprite0CanHit(entry[0], scanline != 0 && sprite0HitThisFrame)) return true;
    const int first = (fineX + entry[3]) >> 3;
    uint8_t columns[2][2];
    for (int i = 0; i < 2; ++i) {
        const int column = first + i;
        if (column < 2) {
            columns[i][0] = linePatterns[column][0];
            columns[i][1] = linePatterns[column][1];
            continue;
        }
        const uint8_t tile = ppuBusRead(tileAddressAhead(fetchAddress, column - 2));
        if (!gMapper->peekTile(static_cast<uint16_t>((tile << 4) | bgPatternBase), fineY, columns[i][0],
                               columns[i][1]))
            return false;
    }
    hitDot = sprite0HitDot(entry[2], entry[3], 0, 256, [&](uint16_t d) {
        const int pixel = fineX + d;
        const uint8_t* pattern = columns[(pixel >> 3) - first];
        return ((pattern[0] | pattern[1]) >> (7 - (pixel & 7)) & 1) != 0;
    });
    return true;
}

// The dot at which this line's sprite evaluation raises spriteOverflow, or noDot: the
// evaluation's walk through OAM from dot 64, as evaluationDot takes it, without its
// copies. An in-range sprite takes 8 dots, any other 2; only a ninth can overflow.
uint16_t ppu::overflowDotAhead(uint64_t covering) const {
    // With fewer than eight on the line, the search past the eighth never starts.
    if (__builtin_popcountll(covering) < 8) return noDot;
    const uint8_t* oam = gSysMemory->oam;
    int found = 0;
    uint16_t index = 0;
    for (uint16_t d = 64; d <= 254 && index < 256;) {
        if (spriteCovers(oam[index])) {
            if (found == 8) return d;
            ++found;
            index = static_cast<uint16_t>(index + 4);
            d = static_cast<uint16_t>(d + 8);
        } else {
            index = found < 8 ? static_cast<uint16_t>(index + 4) : overflowSearchStep(index);
            d = static_cast<uint16_t>(d + 2);
        }
    }
    return noDot;
}
