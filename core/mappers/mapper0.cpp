/*
 * NROM with fixed windows: the constructor sets the header's mirroring, the PRG page table and the
 * CHR pages once, and the fetches read CHR ROM or CHR RAM directly.
 */
#include "core/mappers/mapper0.h"

mapper0::mapper0() {
    setMirroring(cart.verticalMirroring ? mirroring::vertical : mirroring::horizontal);
    // A 32 KB ROM has two banks, so window 1 is 0x4000; a 16 KB ROM has one, bank 1 % 1 is 0, and
    // $C000 mirrors $8000.
    prgWindow1 = bankOffset(1, 0x4000, prgSize);
    prgWindowsChanged();
    setChrWindow(0);
}

void mapper0::cpuWrite(uint16_t address, uint8_t value) {
    if (address >= 0x6000 && address < 0x8000) prgRamWrite(address, value);
}

uint8_t mapper0::cpuRead(uint16_t address, bool dataRead) {
    if (address >= 0x8000)
        return prgRead((address < 0xC000 ? prgWindow0 : prgWindow1) + (address & 0x3FFF), dataRead);
    if (address >= 0x6000) return prgRamRead(address);
    // Below $6000 nothing of the cartridge answers; reads give 0.
    return 0;
}

uint8_t mapper0::ppuRead(uint16_t address) {
    if (address >= 0x2000) return 0;
    return hasChrRam ? chrRamRead(address) : chr[chrWindow + address];
}

void mapper0::fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                           uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) {
    uint32_t a = patternByteAddress(address, row, lowPlane);
    if (hasChrRam) {
        fetchChrRam(a, pattern, tileId, chrAddress);
        return;
    }
    const uint32_t offset = chrWindow + (a & 0x1FFF);
    pattern = chr[offset];
    // CHR ROM leaves chrAddress unchanged; the tile id is the ROM offset over 16.
    tileId = static_cast<int32_t>(offset >> 4);
}

// The high plane's byte is always the low plane's plus 8. Both bytes are read
// before the stores, which could alias the ROM pointer.
void mapper0::fetchTile(uint16_t address, uint8_t row, uint8_t& low, uint8_t& high,
                        int32_t& tileId, int32_t& chrAddress) {
    uint32_t a = patternByteAddress(address, row, true);
    if (hasChrRam) {
        fetchChrRam(a, low, tileId, chrAddress);
        fetchChrRam(a + 8, high, tileId, chrAddress);
        return;
    }
    const uint32_t highOffset = chrWindow + ((a + 8) & 0x1FFF);
    const uint8_t lowByte = chr[chrWindow + (a & 0x1FFF)];
    const uint8_t highByte = chr[highOffset];
    low = lowByte;
    high = highByte;
    // Taking the id from the high byte's offset matches what readRow gives, so direct and fetched
    // rows agree.
    tileId = static_cast<int32_t>(highOffset >> 4);
}

// The state part is empty; the console memory restored before it holds the mirroring.
bool mapper0::loadState(stateReader& in) { return in.valid() && headerMirroringKept(); }
