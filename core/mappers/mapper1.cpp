/*
 * MMC1: CPU writes at $8000 and up feed a five-bit serial shift register whose fifth bit stores a
 * register picked by the address, while a write with bit 7 resets it. updateWindows derives the
 * CHR and PRG windows from the registers and refreshes the CHR pages and PRG page table, so it
 * must follow every register change. State loads validate a staged copy before committing.
 */
#include "core/mappers/mapper1.h"

#include <algorithm>

namespace {

constexpr uint32_t prgBankSize = 0x4000;
constexpr uint32_t chrBankSize = 0x1000;

}  // namespace

mapper1::mapper1() {
    // Low bits 2 and 3 are vertical and horizontal in mirroringFromControl's table, so a later
    // reset write, which ORs in 0x0C, keeps the header's mirroring.
    regs.registers[0] = cart.verticalMirroring ? 2 : 3;
    setMirroring(cart.verticalMirroring ? mirroring::vertical : mirroring::horizontal);
    updateWindows();
}

void mapper1::mirroringFromControl(uint8_t control) {
    static const mirroring modes[4] = {mirroring::oneScreenA, mirroring::oneScreenB,
                                       mirroring::vertical, mirroring::horizontal};
    setMirroring(modes[control & 3]);
}

void mapper1::applyControl(uint8_t control) {
    mirroringFromControl(control);
    // The flags are inverted: control 0x0C gives 8 KB CHR banking and 16 KB PRG banks with $8000
    // switched and $C000 fixed.
    regs.chr8kMode = (control & 0x10) ? 0 : 1;
    regs.prg32kMode = (control & 0x08) ? 0 : 1;
    regs.prgFixFirst = (control & 0x04) ? 0 : 1;
}

void mapper1::updateWindows() {
    if (hasChrRam) {
        chrWindow0 = 0;
        chrWindow1 = chrBankSize;
    } else if (regs.chr8kMode) {
        // 8 KB mode drops bit 0: bank 5 gives banks 4 and 5, windows 0x4000 and 0x5000 when the
        // ROM holds them.
        int32_t even = regs.chrBank0 & 0x1E;
        chrWindow0 = bankOffset(even, chrBankSize, chrSize);
        chrWindow1 = bankOffset(even + 1, chrBankSize, chrSize);
    } else {
        chrWindow0 = bankOffset(regs.chrBank0, chrBankSize, chrSize);
        chrWindow1 = bankOffset(regs.chrBank1, chrBankSize, chrSize);
    }
    // The banking follows the registers alone, with nothing done on a fetch: the PPU may
    // read the pages.
    uint32_t pages[8];
    for (uint32_t p = 0; p < 4; ++p) {
        pages[p] = chrWindow0 + p * 0x400;
        pages[4 + p] = chrWindow1 + p * 0x400;
    }
    setChrPages(pages);

    if (regs.prg32kMode) {
        // PRG bank 5 in 32 KB mode gives banks 4 and 5, offsets 0x10000 and 0x14000, reduced
        // modulo the ROM's bank count.
        int32_t even = regs.prgBank & 0x0E;
        prgWindow0 = bankOffset(even, prgBankSize, prgSize);
        prgWindow1 = bankOffset(even + 1, prgBankSize, prgSize);
    } else if (regs.prgFixFirst) {
        prgWindow0 = 0;
        prgWindow1 = bankOffset(regs.prgBank, prgBankSize, prgSize);
    } else {
        prgWindow0 = bankOffset(regs.prgBank, prgBankSize, prgSize);
        // The fixed bank is the last of the first 256 KB.
        prgWindow1 = bankOffset(std::min<int32_t>(cart.prgBanks, 16) - 1, prgBankSize, prgSize);
    }
    setPrgWindows(prgWindow0, prgWindow1);
}

void mapper1::cpuWrite(uint16_t address, uint8_t value) {
    if (address >= 0x8000) {
        if (value & 0x80) {
            // Forcing bits 2 and 3 selects 16 KB PRG banking with $C000 fixed, whatever was
            // pending in the shift register.
            regs.registers[0] |= 0x0C;
            regs.shiftValue = 0;
            regs.shiftCount = 0;
            applyControl(regs.registers[0]);
            updateWindows();
            return;
        }
        // A count of 5, which stagedValid accepts from a loaded state, drops further bits until a
        // bit-7 write.
        if (regs.shiftCount >= 5) return;
        // Bits arrive low first: values 1, 0, 1, 0, 0 build 5.
        regs.shiftValue |= static_cast<uint8_t>((value & 1) << regs.shiftCount);
        if (++regs.shiftCount < 5) return;
        uint8_t v = regs.shiftValue;
        // Only the fifth write's address counts: $8000, $A000, $C000 and $E000 select control, CHR
        // bank 0, CHR bank 1 and PRG.
        int r = (address >> 13) & 3;
        regs.registers[r] = v;
        switch (r) {
        case 0: applyControl(v); break;
        case 1: regs.chrBank0 = v & 0x1F; break;
        case 2: regs.chrBank1 = v & 0x1F; break;
        default:
            // Bit 4 disables PRG RAM for both writes and reads, which then give 0.
            regs.prgRamDisabled = (v >> 4) & 1;
            regs.prgBank = v & 0x0F;
            break;
        }
        updateWindows();
        regs.shiftValue = 0;
        regs.shiftCount = 0;
    } else if (address >= 0x6000 && !regs.prgRamDisabled) {
        prgRamWrite(address, value);
    }
}

// The serial port ignores a write on the cycle after a write, so of a read-modify-write
// it takes the old value: INC on a ROM byte of $FF is the usual reset. PRG RAM takes both.
void mapper1::cpuModify(uint16_t address, uint8_t oldValue, uint8_t newValue) {
    cpuWrite(address, oldValue);
    if (address < 0x8000) cpuWrite(address, newValue);
}

uint8_t mapper1::cpuRead(uint16_t address, bool dataRead) {
    if (address >= 0x8000)
        return prgRead(((address & 0x4000) ? prgWindow1 : prgWindow0) + (address & 0x3FFF), dataRead);
    if (address >= 0x6000 && !regs.prgRamDisabled) return prgRamRead(address);
    return 0;
}

uint8_t mapper1::ppuRead(uint16_t address) {
    if (address >= 0x2000) return 0;
    if (hasChrRam) return chrRamRead(address);
    return chr[((address & 0x1000) ? chrWindow1 : chrWindow0) + (address & 0x0FFF)];
}

void mapper1::fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                           uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) {
    uint32_t tileAddress = patternPlaneAddress(address, row, lowPlane);
    uint32_t byteAddress = tileAddress + row;
    if (hasChrRam) {
        fetchChrRam(byteAddress, pattern, tileId, chrAddress);
        return;
    }
    uint32_t offset = chrOffset(tileAddress, byteAddress);
    pattern = chr[offset];
    tileId = static_cast<int32_t>(offset >> 4);
}

// Each plane of the row is 8 bytes on from the low one, and picks its own window.
void mapper1::fetchTile(uint16_t address, uint8_t row, uint8_t& low, uint8_t& high,
                        int32_t& tileId, int32_t& chrAddress) {
    uint32_t tileAddress = patternPlaneAddress(address, row, true);
    uint32_t byteAddress = tileAddress + row;
    if (hasChrRam) {
        fetchChrRam(byteAddress, low, tileId, chrAddress);
        fetchChrRam(byteAddress + 8, high, tileId, chrAddress);
        return;
    }
    // Both bytes are read before the stores, which could alias the ROM pointer.
    const uint32_t highOffset = chrOffset(tileAddress + 8, byteAddress + 8);
    const uint8_t lowByte = chr[chrOffset(tileAddress, byteAddress)];
    const uint8_t highByte = chr[highOffset];
    low = lowByte;
    high = highByte;
    tileId = static_cast<int32_t>(highOffset >> 4);
}

void mapper1::saveState(stateWriter& out) { stateFields(out); }

bool mapper1::stagedValid() const {
    uint32_t chrMemory = hasChrRam ? static_cast<uint32_t>(cart.chrRam.size()) : chrSize;
    // Each register field must fit its bit width, and each window must lie inside its ROM or CHR
    // RAM.
    bool ok = regs.shiftCount <= 5 && regs.shiftValue < 0x20 && regs.chrBank0 < 0x20 &&
              regs.chrBank1 < 0x20 && regs.prgBank < 0x10 && lastPrgOffsetValid(lastPrgOffset) &&
              windowValid(chrWindow0, chrBankSize, chrMemory) &&
              windowValid(chrWindow1, chrBankSize, chrMemory) &&
              windowValid(prgWindow0, prgBankSize, prgSize) &&
              windowValid(prgWindow1, prgBankSize, prgSize);
    for (uint8_t r : regs.registers) ok = ok && r < 0x20;
    return ok;
}

bool mapper1::loadState(stateReader& in) {
    // The whole mapper is copied so a bad part leaves live state alone; only the registers and
    // lastPrgOffset are committed, and the windows are recomputed from them.
    mapper1 staged(*this);
    staged.stateFields(in);
    if (!in.valid() || !staged.stagedValid()) return false;
    regs = staged.regs;
    lastPrgOffset = staged.lastPrgOffset;
    // The mode flags come from the file on their own, as they may lag the control register.
    mirroringFromControl(regs.registers[0]);
    // Also rebuilds the CHR pages and the PRG page table, which state files never hold.
    updateWindows();
    return true;
}
