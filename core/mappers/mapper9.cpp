/*
 * Maps PRG in four 8 KB pages, one switchable and the rest fixed at the end, and CHR in two 4 KB
 * halves, each choosing between two bank registers by a latch. Pattern reads through ppuRead or
 * fetchPattern flip a latch when they touch the high plane of tile $FD or $FE, and every register
 * or latch change recomputes the windows. The two-argument constructor sets the PRG bank size and
 * whether latch 0 fires only on the first byte of its range.
 */
#include "core/mappers/mapper9.h"

mapper9::mapper9() : mapper9(0x2000, true) {}

mapper9::mapper9(uint32_t bankSize, bool exact) : prgBankSize(bankSize), exactLatch0(exact) {
    setMasks(state);
    setMirroring(mirroring::vertical);
    updatePrgWindows();
    updateChrWindows();
}

void mapper9::setMasks(fields& f) const {
    f.registerMask = 0xF000;
    // CHR counts 4 KB banks, two per 8 KB unit of chrBanks; PRG counts banks of the configured
    // size.
    f.chrMask = hasChrRam ? 0xFFFF : bankNumberMask(cart.chrBanks * 2u);
    f.prgMask = bankNumberMask(prgSize / prgBankSize);
}

// The masks cover the ROM only for power-of-two sizes; bankOffset keeps every
// window inside it.
void mapper9::updatePrgWindows() {
    uint32_t* w = state.prgWindows;
    w[0] = bankOffset(state.prgBank & state.prgMask, prgBankSize, prgSize);
    // With 16 KB banks $A000 is the second half of the bank at $8000; with 8 KB banks it is the
    // third-last 8 KB bank, so $A000-$FFFF stays fixed.
    w[1] = prgBankSize == 0x4000 ? w[0] + 0x2000 : bankOffset(-3, 0x2000, prgSize);
    w[2] = bankOffset(-2, 0x2000, prgSize);
    w[3] = bankOffset(-1, 0x2000, prgSize);
    setPrgPages(w[0], w[1], w[2], w[3]);
}

void mapper9::updateChrWindows() {
    state.chrWindows[0] = bankOffset((state.latch0 ? state.chrFe0 : state.chrFd0) & state.chrMask, 0x1000, chrSize);
    state.chrWindows[1] = bankOffset((state.latch1 ? state.chrFe1 : state.chrFd1) & state.chrMask, 0x1000, chrSize);
}

// The latches switch on the byte address the PPU reads: the high plane of tile
// $FD or $FE, so both planes of the triggering tile still come from the old bank.
void mapper9::updateLatches(uint32_t address) {
    uint32_t t = address & 0x0FF8;
    // $0FD8-$0FDF sets a latch to 0 and $0FE8-$0FEF sets it to 1; $1FE9 sets latch 1, while $0FE9
    // sets latch 0 only when exactLatch0 is false.
    if (t != 0x0FD8 && t != 0x0FE8) return;
    uint8_t value = t == 0x0FE8 ? 1 : 0;
    if (address & 0x1000) {
        state.latch1 = value;
    } else {
        if (exactLatch0 && (address & 7) != 0) return;
        state.latch0 = value;
    }
    updateChrWindows();
}

void mapper9::cpuWrite(uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    if (address < 0x8000) {
        prgRamWrite(address, value);
        return;
    }
    // Only the top four address bits decode, so all of $A000-$AFFF reaches the PRG register and
    // $8000-$9FFF matches no case.
    switch (address & state.registerMask) {
    case 0xA000:
        state.prgBank = value;
        updatePrgWindows();
        break;
    case 0xB000:
        state.chrFd0 = value;
        updateChrWindows();
        break;
    case 0xC000:
        state.chrFe0 = value;
        updateChrWindows();
        break;
    case 0xD000:
        state.chrFd1 = value;
        updateChrWindows();
        break;
    case 0xE000:
        state.chrFe1 = value;
        updateChrWindows();
        break;
    case 0xF000:
        // The raw value is kept so loadState can rebuild the mirroring from bit 0.
        state.mirroring = value;
        setMirroring(value & 1 ? mirroring::horizontal : mirroring::vertical);
        break;
    default:
        break;
    }
}

uint8_t mapper9::cpuRead(uint16_t address, bool dataRead) {
    if (address >= 0x8000)
        return prgRead(state.prgWindows[(address >> 13) & 3] + (address & 0x1FFF), dataRead);
    if (address >= 0x6000) return cart.fourScreen ? 0 : prgRamRead(address);
    return 0;
}

uint8_t mapper9::ppuRead(uint16_t address) {
    if (address >= 0x2000) return 0;
    if (hasChrRam) return chrRamRead(address);
    uint8_t value = chr[state.chrWindows[(address >> 12) & 1] + (address & 0x0FFF)];
    updateLatches(address);
    return value;
}

void mapper9::fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                           uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) {
    uint32_t a = patternPlaneAddress(address, row, lowPlane);
    // A row never leaves the 4 KB half of its tile.
    uint32_t byteAddress = (a & 0x1000) | ((a + row) & 0x0FFF);
    if (hasChrRam) {
        fetchChrRam(byteAddress, pattern, tileId, chrAddress);
    } else {
        uint32_t offset = state.chrWindows[byteAddress >> 12] + (byteAddress & 0x0FFF);
        pattern = chr[offset];
        tileId = static_cast<int32_t>(offset >> 4);
    }
    updateLatches(byteAddress);
}

void mapper9::saveState(stateWriter& out) { stateFields(out, state, lastPrgOffset); }

bool mapper9::loadState(stateReader& in) {
    fields staging = state;
    int32_t offset = lastPrgOffset;
    stateFields(in, staging, offset);
    in.check(lastPrgOffsetValid(offset));
    // With CHR RAM every window must be 0; with ROM each is checked as a 4 KB window, and PRG
    // windows as 8 KB pages whatever the bank size.
    for (uint32_t w : staging.chrWindows) in.check(hasChrRam ? w == 0 : windowValid(w, 0x1000, chrSize));
    for (uint32_t w : staging.prgWindows) in.check(windowValid(w, 0x2000, prgSize));
    if (!in.valid()) return false;
    // Masks describe this cartridge, whatever the file says.
    setMasks(staging);
    // Nothing changes until every check passes; the saved windows are then recomputed from the
    // registers and latches.
    state = staging;
    lastPrgOffset = offset;
    setMirroring(state.mirroring & 1 ? mirroring::horizontal : mirroring::vertical);
    updatePrgWindows();
    updateChrWindows();
    return true;
}
