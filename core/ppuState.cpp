#include "core/cartridge.h"
#include "core/globals.h"
#include "core/ppu.h"

namespace {

// Tile ids the mapper can produce for the loaded cartridge (the renderer indexes by them).
int32_t tileIdLimit() {
    if (!gCartridge) return INT32_MAX;
    return gCartridge->chrBanks ? gCartridge->chrBanks * 512 : gCartridge->prgBanks * 1024;
}

bool tileIdValid(int32_t id, int32_t limit) { return id == -1 || (id >= 0 && id < limit); }

// A CHR-RAM address names a 16-byte tile inside the 16 KB of CHR RAM.
bool chrAddressValid(int32_t address) { return address >= 0 && address <= 0x3FF0; }

}  // namespace

template <class Io> void ppu::stateFields(Io& io) {
    uint8_t reserved[448] = {};
    io.u8(busLatch);
    io.flag(renderingOn);
    io.flag(nmiPending);
    io.flag(frameComplete);
    io.bytes(reserved, 1);
    io.u16(dot);
    io.u16(scanline);
    io.u32(dotCounter);
    io.u32(frameCounter);
    io.bytes(reserved, 4);
    io.u8(ctrl);
    io.u8(mask);
    io.u8(status);
    io.u8(oamAddr);
    io.bytes(reserved, 3);
    io.u8(readBuffer);
    io.bytes(reserved, 448);
    io.u8(baseNametable);
    io.u8(addressIncrement);
    io.u16(spritePatternBase);
    io.u16(bgPatternBase);
    io.flag(tallSprites);
    io.u8(spriteHeight);
    io.flag(nmiEnable);
    io.flag(greyscale);
    io.flag(bgLeft);
    io.flag(spritesLeft);
    io.flag(bgOn);
    io.flag(spritesOn);
    io.flag(emphasisRed);
    io.flag(emphasisGreen);
    io.flag(emphasisBlue);
    io.flag(spriteOverflow);
    io.flag(sprite0Hit);
    io.flag(sprite0HitThisFrame);
    io.bytes(reserved, 32);
    io.flag(vblank);
    io.flag(vblankPrev);
    io.bytes(reserved, 1);
    io.flag(writeToggle);
    io.u8(fineX);
    io.u16(t);
    io.u16(v);
    io.u8(oamLatch);
    io.flag(evalWriting);
    io.u16(evalOamIndex);
    io.u16(evalSecondaryIndex);
    io.u8(evalFound);
    io.flag(evalSeekingY);
    io.flag(evalInRange);
    io.u8(evalCopyCount);
    io.u8(fineY);
    io.u8(fetchColumn);
    io.u16(fetchAddress);
    io.bytes(lineTiles, 34);
    io.bytes(linePalettes, 34);
    io.bytes(&linePatterns[0][0], 68);
    for (int32_t& id : lineTileIds) io.i32(id);
    for (int32_t& a : lineChrAddresses) io.i32(a);
    io.u8(spriteFetchIndex);
    io.bytes(&spritePatterns[0][0], 16);
    io.bytes(spriteRows, 8);
    for (int32_t& id : spriteTileIds) io.i32(id);
    for (int32_t& a : spriteChrAddresses) io.i32(a);
    io.flag(sprite0NextLine);
    io.flag(sprite0ThisLine);
    io.u8(bgColumn);
    io.u8(bgFineCounter);
    for (uint16_t& c : spritePixelCounters) io.u16(c);
    io.bytes(&lineSprites[0][0], 32);
    if constexpr (Io::reading) {
        // What follows from $2000 and $2001 is derived from them, never taken from the file.
        decodeControl();
        decodeMask();
        io.check(rangesValid());
    }
}

void ppu::saveState(stateWriter& out) { stateFields(out); }

bool ppu::loadState(stateReader& in) {
    ppu staging = *this;
    staging.stateFields(in);
    if (!in.valid()) return false;
    *this = staging;
    activeSlots = 0;
    for (int s = 0; s < 8; ++s)
        if (lineSprites[s][0] != 0xFF) activeSlots |= static_cast<uint8_t>(1 << s);
    pendingTarget = dotCounter;
    settle();
    return true;
}

// Every value the stepper or the renderer uses as an index must stay inside its buffer
// for as long as the stepper runs on from the loaded position.
bool ppu::rangesValid() const {
    if (dot > 340 || scanline > 261 || fineX > 7 || fineY > 7 || bgFineCounter > 7) return false;
    if (v > 0x7FFF || t > 0x7FFF) return false;
    if (fetchColumn > 34 || bgColumn > 32 || evalOamIndex > 260 || evalSecondaryIndex > 32) return false;
    if (evalFound > 8 || spriteFetchIndex > 8) return false;
    // A counter can pass at most one line's 256 dots; one that wrapped to 0 would emit its row twice.
    for (uint16_t c : spritePixelCounters)
        if (c > 256) return false;

    // The background pixel reads column bgColumn + (pixels left on the line) / 8.
    if (scanline < 240 && dot >= 1 && dot <= 255 && bgColumn + (bgFineCounter + 255 - dot) / 8 > 33) return false;

    // Every background fetch until the next column reset at dot 320 must store below 34.
    int column = fetchColumn;
    int line = scanline;
    for (int d = dot; d != 320;) {
        const bool fetchLine = line < 240 || line == 261;
        if (fetchLine && (d < 256 || (d > 320 && d < 336)) && (d & 1)) {
            if (column > 33) return false;
            if ((d & 7) == 7) ++column;
        }
        if (++d == 341) {
            d = 0;
            line = line == 261 ? 0 : line + 1;
        }
    }

    const int32_t limit = tileIdLimit();
    for (int i = 0; i < 34; ++i)
        if (!tileIdValid(lineTileIds[i], limit) || !chrAddressValid(lineChrAddresses[i])) return false;
    for (int i = 0; i < 8; ++i)
        if (!tileIdValid(spriteTileIds[i], limit) || !chrAddressValid(spriteChrAddresses[i])) return false;
    return true;
}
