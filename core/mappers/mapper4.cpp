#include "core/mappers/mapper4.h"

#include <cstring>

#include "core/cpu.h"
#include "core/ppu.h"

namespace {

constexpr uint32_t prgBankSize = 0x2000;
constexpr uint32_t chrBankSize = 0x400;

const uint8_t verticalMap[4] = {0, 0, 1, 1};
const uint8_t horizontalMap[4] = {0, 1, 0, 1};

}  // namespace

mapper4::mapper4()
    : chrMask(hasChrRam ? 0xFFFF : bankNumberMask(cart.chrBanks * 8u)), prgMask(bankNumberMask(cart.prgBanks * 2u)) {
    mirroringFromCartridge();
    updateWindows();
}

void mapper4::mirroringFromCartridge() {
    if (cart.fourScreen) setMirroring(mirroring::fourScreen);
    else setMirroring(cart.verticalMirroring ? mirroring::vertical : mirroring::horizontal);
}

void mapper4::updateWindows() {
    const uint8_t* r = regs.bankRegisters;
    if (hasChrRam) {
        for (uint32_t i = 0; i < 8; ++i) chrWindows[i] = i * chrBankSize;
    } else {
        auto window = [this](int32_t bank) { return bankOffset(bank & chrMask, chrBankSize, chrSize); };
        uint32_t pairs[4] = {window(r[0] & ~1), window(r[0] | 1), window(r[1] & ~1), window(r[1] | 1)};
        int low = regs.chrInvert ? 4 : 0;  // where the 2 KB pairs sit
        int high = 4 - low;                // where R2-R5 sit
        for (int i = 0; i < 4; ++i) {
            chrWindows[low + i] = pairs[i];
            chrWindows[high + i] = window(r[2 + i]);
        }
    }

    int32_t banks = cart.prgBanks * 2;
    uint32_t r6 = bankOffset(r[6] & prgMask, prgBankSize, prgSize);
    uint32_t secondLast = bankOffset(banks - 2, prgBankSize, prgSize);
    prgWindows[0] = regs.prgMode ? secondLast : r6;
    prgWindows[1] = bankOffset(r[7] & prgMask, prgBankSize, prgSize);
    prgWindows[2] = regs.prgMode ? r6 : secondLast;
    prgWindows[3] = bankOffset(banks - 1, prgBankSize, prgSize);
    setPrgPages(prgWindows[0], prgWindows[1], prgWindows[2], prgWindows[3]);
}

void mapper4::cpuWrite(uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    if (address < 0x8000) {
        if (!cart.fourScreen) prgRamWrite(address, value);
        return;
    }
    switch (address & registerMask) {
    case 0x8000:
        regs.chrInvert = value >> 7;
        regs.prgMode = (value >> 6) & 1;
        regs.bankSelect = value & 7;
        updateWindows();
        break;
    case 0x8001:
        regs.bankRegisters[regs.bankSelect] = value;
        updateWindows();
        break;
    case 0xA000:
        if (cart.fourScreen) break;
        cart.verticalMirroring = !(value & 1);
        mirroringFromCartridge();
        break;
    case 0xC000: regs.irqLatch = value; break;
    case 0xC001: regs.irqCounter = 0; break;
    case 0xE000:
        regs.irqEnabled = 0;
        regs.irqPending = 0;
        break;
    case 0xE001:
        regs.irqEnabled = 1;
        regs.lastScanline = -1;
        break;
    default: break;
    }
}

uint8_t mapper4::cpuRead(uint16_t address, bool dataRead) {
    if (address >= 0x8000) return prgRead(prgWindows[(address >> 13) & 3] + (address & 0x1FFF), dataRead);
    if (address >= 0x6000 && !cart.fourScreen) return prgRamRead(address);
    return 0;
}

uint8_t mapper4::ppuRead(uint16_t address) {
    if (address >= 0x2000) return 0;
    if (hasChrRam) return chrRamRead(address);
    return chr[chrWindows[(address >> 10) & 7] + (address & 0x3FF)];
}

void mapper4::fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                           uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) {
    uint32_t tileAddress = patternPlaneAddress(address, row, lowPlane);
    fetchByte(tileAddress, tileAddress + row, pattern, tileId, chrAddress);
    clockCounter(address);
}

// The second fetch of a pair clocks nothing (its line is the one just clocked, or
// the first was refused for a reason that still holds) and repeats the IRQ line
// the first set, so one clock after both planes is the same as one per plane.
void mapper4::fetchTile(uint16_t address, uint8_t row, uint8_t& low, uint8_t& high,
                        int32_t& tileId, int32_t& chrAddress) {
    uint32_t tileAddress = patternPlaneAddress(address, row, true);
    uint32_t byteAddress = tileAddress + row;
    fetchByte(tileAddress, byteAddress, low, tileId, chrAddress);
    fetchByte(tileAddress + 8, byteAddress + 8, high, tileId, chrAddress);
    clockCounter(address);
}

// Clocks come at most one per line, so the clock that makes the IRQ pending is at
// least that many line starts away, less one for the line now running.
uint32_t mapper4::quietFetchDots() const {
    if (regs.irqPending) return 0;
    if (!regs.irqEnabled) return UINT32_MAX;
    // From 0 the first clock reloads the latch; with a latch of 0 the counter stays 0.
    const uint32_t clocks = regs.irqCounter ? regs.irqCounter : regs.irqLatch ? regs.irqLatch + 1u : 0;
    if (clocks == 0) return UINT32_MAX;
    return clocks >= 2 ? (clocks - 2) * 341 : 0;
}

void mapper4::fetchByte(uint32_t tileAddress, uint32_t byteAddress, uint8_t& pattern,
                        int32_t& tileId, int32_t& chrAddress) const {
    if (hasChrRam) {
        fetchChrRam(byteAddress, pattern, tileId, chrAddress);
        return;
    }
    // The window follows the tile's address; a long row wraps inside that window.
    uint32_t offset = chrWindows[(tileAddress >> 10) & 7] + (byteAddress & 0x3FF);
    pattern = chr[offset];
    tileId = static_cast<int32_t>(offset >> 4);
}

// A12 high clocks the counter at most once per line.
void mapper4::clockCounter(uint16_t address) {
    if ((address & 0x1000) && gPpu && gPpu->renderingOn && gPpu->scanline != regs.lastScanline) {
        regs.lastScanline = gPpu->scanline;
        if (regs.irqCounter == 0) regs.irqCounter = regs.irqLatch;
        else if (--regs.irqCounter == 0 && regs.irqEnabled) regs.irqPending = 1;
    }
    if (regs.irqPending && gCpu && !gCpu->flagI) gCpu->irqLine = 1;
}

void mapper4::saveState(stateWriter& out) { stateFields(out); }

bool mapper4::stagedValid() const {
    uint32_t chrMemory = hasChrRam ? static_cast<uint32_t>(cart.chrRam.size()) : chrSize;
    bool ok = regs.bankSelect < 8 && lastPrgOffsetValid(lastPrgOffset) &&
              regs.lastScanline >= -1 && regs.lastScanline <= 261;
    for (uint32_t w : chrWindows) ok = ok && windowValid(w, chrBankSize, chrMemory);
    for (uint32_t w : prgWindows) ok = ok && windowValid(w, prgBankSize, prgSize);
    return ok;
}

bool mapper4::loadState(stateReader& in) {
    mapper4 staged(*this);
    staged.stateFields(in);
    if (!in.valid() || !staged.stagedValid()) return false;
    regs = staged.regs;
    lastPrgOffset = staged.lastPrgOffset;
    // The name-table map restored with the console memory decides the mirroring,
    // so the cartridge flag agrees with it; a map this chip cannot make is replaced.
    if (!cart.fourScreen) {
        const uint8_t* map = gSysMemory->nametableMap;
        if (std::memcmp(map, verticalMap, 4) == 0) cart.verticalMirroring = true;
        else if (std::memcmp(map, horizontalMap, 4) == 0) cart.verticalMirroring = false;
    }
    mirroringFromCartridge();
    updateWindows();
    return true;
}
