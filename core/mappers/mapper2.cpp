/*
 * Switches the 16 KB bank at $8000 on any write at $8000-$FFFF, keeps the last bank at $C000, and
 * passes $6000-$7FFF writes to PRG RAM.
 */
#include "core/mappers/mapper2.h"

mapper2::mapper2() { selectBank(0); }

void mapper2::selectBank(uint8_t value) {
    bank = value;
    prgWindow0 = bankOffset(bank, 0x4000, prgSize);
    prgWindow1 = bankOffset(-1, 0x4000, prgSize);
    prgWindowsChanged();
}

void mapper2::cpuWrite(uint16_t address, uint8_t value) {
    if (address >= 0x8000)
        selectBank(value);
    else if (address >= 0x6000)
        prgRamWrite(address, value);
}

void mapper2::saveState(stateWriter& out) { stateFields(out); }

bool mapper2::loadState(stateReader& in) {
    mapper2 staging(*this);
    staging.stateFields(in);
    in.check(lastPrgOffsetValid(staging.lastPrgOffset) && headerMirroringKept());
    if (!in.valid()) return false;
    lastPrgOffset = staging.lastPrgOffset;
    // Rebuilding from the bank recomputes both windows, so the saved windows are read but not
    // used.
    selectBank(staging.bank);
    return true;
}
