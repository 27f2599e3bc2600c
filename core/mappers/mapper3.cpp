#include "core/mappers/mapper3.h"

mapper3::mapper3() {
    while (bankMask > cart.chrBanks) bankMask >>= 1;
}

// The mask alone leaves counts that are not a power of two out of range;
// bankOffset keeps the window inside the ROM.
void mapper3::selectChrBank(uint8_t value) {
    chrBank = value;
    chrWindow = bankOffset(chrBank, 0x2000, chrSize);
    if (!hasChrRam) setChrWindow(chrWindow);
}

void mapper3::cpuWrite(uint16_t address, uint8_t value) {
    if (address >= 0x8000)
        selectChrBank(value & bankMask);
    else if (address >= 0x6000)
        prgRamWrite(address, value);
}

uint8_t mapper3::ppuRead(uint16_t address) {
    if (address >= 0x2000) return 0;
    return hasChrRam ? chrRamRead(address) : chr[chrWindow + address];
}

void mapper3::fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                           uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) {
    uint32_t a = patternByteAddress(address, row, lowPlane);
    if (hasChrRam) {
        fetchChrRam(a, pattern, tileId, chrAddress);
        return;
    }
    uint32_t offset = chrWindow + (a & 0x1FFF);
    pattern = chr[offset];
    tileId = static_cast<int32_t>(offset >> 4);
}

// The high plane's byte is always the low plane's plus 8. Both bytes are read
// before the stores, which could alias the ROM pointer.
void mapper3::fetchTile(uint16_t address, uint8_t row, uint8_t& low, uint8_t& high,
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
    tileId = static_cast<int32_t>(highOffset >> 4);
}

void mapper3::saveState(stateWriter& out) { stateFields(out); }

bool mapper3::loadState(stateReader& in) {
    mapper3 staging(*this);
    staging.stateFields(in);
    in.check(lastPrgOffsetValid(staging.lastPrgOffset));
    in.check(windowValid(staging.prgWindow0, 0x4000, prgSize));
    in.check(windowValid(staging.prgWindow1, 0x4000, prgSize));
    if (!in.valid()) return false;
    bankMask = staging.bankMask;
    lastPrgOffset = staging.lastPrgOffset;
    prgWindow0 = staging.prgWindow0;
    prgWindow1 = staging.prgWindow1;
    prgWindowsChanged();
    selectChrBank(staging.chrBank);
    return true;
}
