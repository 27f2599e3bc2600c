/*
 * Decodes the CPU's accesses to the eight registers into the fields the dot code uses. Control and
 * mask writes are unpacked into single-purpose fields. Scroll and address writes share writeToggle
 * and build the temporary address t; only the second address write copies t into v. Data reads and
 * writes go through the PPU bus at v, then step v by 1 or 32. The constructor and reset end with
 * settle, so eventDot matches the new position.
 */
#include "core/ppu.h"

#include "core/bus.h"
#include "core/globals.h"
#include "core/sysMemory.h"

ppu::ppu() {
    // These two arrays have no default initialiser, so -1 fills them here.
    for (int32_t& id : lineTileIds) id = -1;
    for (int32_t& id : spriteTileIds) id = -1;
    activeSlots = 0xFF;  // zeroed line sprites all have a Y other than $FF
    settle();
}

void ppu::reset() {
    // A toggle of 1 makes the next $2005 or $2006 write the first of its pair.
    writeToggle = 1;
    // Also clears the name-table bits of t and rederives the control fields.
    writeControl(0);
    writeMask(0);
    busLatch = status = oamAddr = readBuffer = 0;
    fineX = 0;
    t = v = 0;
    fineY = 0;
    dot = 0;
    scanline = 241;
    dotCounter = frameCounter = 0;
    vblank = vblankPrev = nmiPending = frameComplete = 0;
    for (int i = 0; i < 34; ++i) lineTiles[i] = linePalettes[i] = 0;
    fetchColumn = 0;
    fetchAddress = 0;
    spriteFetchIndex = 0;
    for (auto& p : spritePatterns) p[0] = p[1] = 0;
    evalSecondaryIndex = 0;
    evalCopyCount = 0;
    // The secondary OAM powers up empty, so line 0 of the first frame shows no stale sprites.
    for (uint8_t& b : gSysMemory->secondaryOam) b = 0xFF;
    // With the target at 0, sync does nothing until advance hands over a target.
    pendingTarget = 0;
    settle();
}

uint8_t ppu::readRegister(uint8_t index) {
    switch (index) {
    // Only status, OAM data and data answer here; every other index reads 0.
    case 2: return readStatus();
    case 4: return readOamData();
    case 7: return readData();
    default: return 0;
    }
}

void ppu::writeRegister(uint8_t index, uint8_t value) {
    // Every write sets the bus latch, even to an index with no register. The low five bits of
    // status echo it.
    busLatch = value;
    switch (index) {
    case 0: writeControl(value); break;
    case 1: writeMask(value); break;
    case 3: oamAddr = value; break;
    // The eight-bit OAM address wraps from 255 to 0.
    case 4: gSysMemory->oam[oamAddr++] = value; break;
    case 5: writeScroll(value); break;
    case 6: writeAddress(value); break;
    case 7: writeData(value); break;
    default: break;
    }
}

void ppu::writeControl(uint8_t value) {
    ctrl = value;
    decodeControl();
    // Bits 10-11 of t take the name-table select.
    t = static_cast<uint16_t>((t & 0xF3FF) | ((value & 3) << 10));
}

// The fields that follow from $2000 and $2001; a state load derives them the same way.
void ppu::decodeControl() {
    baseNametable = ctrl & 3;
    addressIncrement = (ctrl & 0x04) ? 32 : 1;
    spritePatternBase = (ctrl & 0x08) ? 0x1000 : 0;
    bgPatternBase = (ctrl & 0x10) ? 0x1000 : 0;
    tallSprites = (ctrl >> 5) & 1;
    spriteHeight = tallSprites ? 16 : 8;
    nmiEnable = ctrl >> 7;
}

void ppu::decodeMask() {
    greyscale = mask & 1;
    bgLeft = (mask >> 1) & 1;
    spritesLeft = (mask >> 2) & 1;
    bgOn = (mask >> 3) & 1;
    spritesOn = (mask >> 4) & 1;
    emphasisRed = (mask >> 5) & 1;
    emphasisGreen = (mask >> 6) & 1;
    emphasisBlue = mask >> 7;
    renderingOn = (mask & 0x18) != 0;
}

void ppu::writeMask(uint8_t value) {
    mask = value;
    decodeMask();
}

void ppu::writeScroll(uint8_t value) {
    // Example: $7D gives fine X 5 and coarse X 15 in bits 0-4 of t.
    if (writeToggle) {
        fineX = value & 7;
        t = static_cast<uint16_t>((t & 0xFFE0) | (value >> 3));
        writeToggle = 0;
    } else {
        // Fine Y goes to bits 12-14 and coarse Y to bits 5-9; coarse X and the name-table bits are
        // kept. Example: $7D gives fine Y 5 and coarse Y 15.
        t = static_cast<uint16_t>((t & 0x0C1F) | ((value & 7) << 12) | ((value & 0xF8) << 2));
        writeToggle = 1;
    }
}

void ppu::writeAddress(uint8_t value) {
    if (writeToggle) {
        // Only six bits are taken, so bit 14 of t is cleared.
        t = static_cast<uint16_t>(((value & 0x3F) << 8) | (t & 0xFF));
        writeToggle = 0;
    } else {
        t = static_cast<uint16_t>((t & 0xFF00) | value);
        v = t;
        // fineY always mirrors bits 12-14 of v.
        fineY = (t >> 12) & 7;
        writeToggle = 1;
    }
}

void ppu::advanceAddress() {
    v = static_cast<uint16_t>(v + addressIncrement);
    // Example: $3FF0 + 32 = $4010 wraps to $0010.
    if (v > 0x3FFF) v = static_cast<uint16_t>(v - 0x4000);
    fineY = (v >> 12) & 7;
}

void ppu::writeData(uint8_t value) {
    // While the PPU is fetching, its address lines belong to rendering.
    if (scanline < 240 && dot < 256 && renderingOn) return;
    // Reached only outside the fetch window; a refused write also leaves v unmoved.
    ppuBusWrite(v, value);
    advanceAddress();
}

uint8_t ppu::readStatus() {
    // Bit 7 comes from vblankPrev, the flag as the last dot left it.
    status = static_cast<uint8_t>((busLatch & 0x1F) | (spriteOverflow ? 0x20 : 0) |
                                  (sprite0Hit ? 0x40 : 0) | (vblankPrev ? 0x80 : 0));
    vblank = 0;
    writeToggle = 1;
    return status;
}

uint8_t ppu::readOamData() const {
    // Evaluation drives the OAM data lines only while it runs.
    if (scanline < 240 && renderingOn) return oamLatch;
    return gSysMemory->oam[oamAddr];
}

uint8_t ppu::readData() {
    uint8_t result = 0;
    if (!(scanline < 240 && dot < 256 && renderingOn)) {
        // Palette reads answer at once, while the buffer takes the byte at v & $EFFF. Example:
        // $3F10 fills the buffer from $2F10.
        if (v >= 0x3F00) {
            result = ppuBusRead(v);
            readBuffer = ppuBusRead(v & 0xEFFF);
        } else {
            // Other reads return the byte buffered by the previous read, one read behind.
            result = readBuffer;
            readBuffer = ppuBusRead(v);
        }
    }
    // Unlike writeData, v advances even when the read was refused during rendering.
    advanceAddress();
    return result;
}
