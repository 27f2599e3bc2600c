/*
 * Maps one 32 KB PRG bank and a one-screen name table from a single control register written
 * anywhere at $8000-$FFFF; loading replays the saved value through the same path.
 */
#include "core/mappers/mapper7.h"

mapper7::mapper7() { writeControl(0); }

// Each 16 KB half is reduced on its own, so a ROM under 32 KB stays inside.
void mapper7::writeControl(uint8_t value) {
    control = value;
    setMirroring((value & 0x10) ? mirroring::oneScreenB : mirroring::oneScreenA);
    // Bits 0-2 pick the 32 KB bank as two 16 KB halves: $13 gives k = 6, so halves 6 and 7, and
    // its bit 4 picks screen B.
    int32_t k = (value & 7) * 2;
    prgWindow0 = bankOffset(k, 0x4000, prgSize);
    prgWindow1 = bankOffset(k + 1, 0x4000, prgSize);
    prgWindowsChanged();
}

void mapper7::cpuWrite(uint16_t address, uint8_t value) {
    if (address >= 0x8000)
        writeControl(value);
    else if (address >= 0x6000)
        prgRamWrite(address, value);
}

void mapper7::saveState(stateWriter& out) { stateFields(out); }

bool mapper7::loadState(stateReader& in) {
    mapper7 staging(*this);
    staging.stateFields(in);
    in.check(lastPrgOffsetValid(staging.lastPrgOffset));
    if (!in.valid()) return false;
    lastPrgOffset = staging.lastPrgOffset;
    writeControl(staging.control);
    return true;
}
