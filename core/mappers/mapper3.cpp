#include "core/mappers/mapper3.h"

mapper3::mapper3() : bankMask(static_cast<uint8_t>(bankNumberMask(cart.chrBanks))) {}

// The mask alone leaves counts that are not a power of two out of range;
// bankOffset keeps the window inside the ROM.
void mapper3::selectChrBank(uint8_t value) {
    chrBank = value;
    chrWindow = bankOffset(chrBank, 0x2000, chrSize);
    setChrWindow(chrWindow);
}

void mapper3::cpuWrite(uint16_t address, uint8_t value) {
    if (address >= 0x8000)
        selectChrBank(value & bankMask);
    else if (address >= 0x6000)
        prgRamWrite(address, value);
}

void mapper3::saveState(stateWriter& out) { stateFields(out); }

bool mapper3::loadState(stateReader& in) {
    mapper3 staging(*this);
    staging.stateFields(in);
    in.check(lastPrgOffsetValid(staging.lastPrgOffset) && headerMirroringKept());
    in.check(windowValid(staging.prgWindow0, 0x4000, prgSize));
    in.check(windowValid(staging.prgWindow1, 0x4000, prgSize));
    if (!in.valid()) return false;
    // The mask follows from the cartridge; the file's copy is not used.
    lastPrgOffset = staging.lastPrgOffset;
    prgWindow0 = staging.prgWindow0;
    prgWindow1 = staging.prgWindow1;
    prgWindowsChanged();
    selectChrBank(staging.chrBank);
    return true;
}
