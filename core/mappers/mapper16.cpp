#include "core/mappers/mapper16.h"

#include "core/cpu.h"

mapper16::mapper16() : ramBoard(cart.mapperNumber == 153) {
    // Board 159 carries the 128-byte chip; guessing its protocol from the first
    // byte could pick the other one.
    if (cart.mapperNumber == 159) state.eeprom.eepromType = serialEeprom::typeAddressInFirstByte;
    if (!ramBoard) registersFrom = 0x6000;
    clockedByCpu = true;
    setMirroring(mirroring::vertical);
    updateWindows();
}

void mapper16::updateWindows() {
    for (int i = 0; i < 8; ++i) state.chrWindows[i] = bankOffset(state.registers[i], 0x400, chrSize);
    // The IRQ counts CPU cycles, so a fetch does nothing but read: the PPU may read the pages.
    setChrPages(state.chrWindows);
    if (ramBoard) {
        // Bit 0 of CHR registers 0-3 drives PRG A18 on this board.
        int32_t outer = (state.registers[0] | state.registers[1] | state.registers[2] | state.registers[3]) & 1;
        state.prgWindows[0] = bankOffset(outer * 16 + (state.registers[8] & 0x0F), 0x4000, prgSize);
        state.prgWindows[1] = bankOffset(outer * 16 + 15, 0x4000, prgSize);
    } else {
        state.prgWindows[0] = bankOffset(state.registers[8], 0x4000, prgSize);
        state.prgWindows[1] = bankOffset(-1, 0x4000, prgSize);
    }
    setPrgWindows(state.prgWindows[0], state.prgWindows[1]);
}

void mapper16::applyMirroring() {
    static const mirroring modes[4] = {mirroring::vertical, mirroring::horizontal,
                                       mirroring::oneScreenA, mirroring::oneScreenB};
    setMirroring(modes[state.registers[9] & 3]);
}

// The counter reloads to $FFFF from 0 without a request, so after its first
// underflow it requests again every 65536 cycles.
void mapper16::countCycles(uint32_t elapsed) {
    if (elapsed == 0) return;
    if (state.irqCounter == 0) {
        state.irqCounter = 0xFFFF;
        --elapsed;
    }
    if (elapsed < state.irqCounter) {
        state.irqCounter = static_cast<uint16_t>(state.irqCounter - elapsed);
        return;
    }
    elapsed -= state.irqCounter;
    state.irqPending = true;
    elapsed %= 0x10000;
    state.irqCounter = elapsed == 0 ? 0 : static_cast<uint16_t>(0xFFFF - (elapsed - 1));
}

void mapper16::cpuClock(uint32_t cycles) {
    // Unsigned arithmetic keeps the count right across the frame end's rebase.
    if (state.irqEnabled) countCycles(cycles - state.lastCycles);
    if (state.irqPending && gCpu && !gCpu->flagI) gCpu->irqLine = 1;
    state.lastCycles = cycles;
}

void mapper16::frameEnd(uint32_t cyclesRemoved) { state.lastCycles -= cyclesRemoved; }

void mapper16::cpuWrite(uint16_t address, uint8_t value) {
    if (address < 0x6000) return;
    if (address < 0x8000 && ramBoard) {
        prgRamWrite(address, value);
        return;
    }
    uint8_t r = address & 0x0F;
    state.registers[r] = value;
    switch (r) {
    case 9:
        applyMirroring();
        break;
    case 10:
        state.irqEnabled = value & 1;
        state.irqPending = false;
        break;
    case 11:
        state.irqCounter = static_cast<uint16_t>((state.irqCounter & 0xFF00) | value);
        break;
    case 12:
        state.irqCounter = static_cast<uint16_t>((state.irqCounter & 0x00FF) | (value << 8));
        break;
    case 13:
        // The EEPROM is always saved, battery or not.
        if (!ramBoard) state.eeprom.control(value, prgRam, cart.prgRamDirty);
        break;
    case 14:
    case 15:
        break;
    default:
        updateWindows();
        break;
    }
}

uint8_t mapper16::cpuRead(uint16_t address, bool dataRead) {
    if (address >= 0x8000)
        return prgRead(state.prgWindows[(address >> 14) & 1] + (address & 0x3FFF), dataRead);
    if (address >= 0x6000) return ramBoard ? prgRamRead(address) : state.eeprom.dataLine(state.registers[13]);
    return 0;
}

uint8_t mapper16::ppuRead(uint16_t address) {
    if (address >= 0x2000) return 0;
    if (hasChrRam) return chrRamRead(address);
    return chr[state.chrWindows[(address >> 10) & 7] + (address & 0x3FF)];
}

void mapper16::fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                            uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) {
    uint32_t a = patternPlaneAddress(address, row, lowPlane);
    if (hasChrRam) {
        fetchChrRam(a + row, pattern, tileId, chrAddress);
        return;
    }
    // A row never leaves the 1 KB window of its tile.
    uint32_t offset = state.chrWindows[(a >> 10) & 7] + ((a + row) & 0x3FF);
    pattern = chr[offset];
    tileId = static_cast<int32_t>(offset >> 4);
}

void mapper16::saveState(stateWriter& out) { stateFields(out, state, lastPrgOffset); }

bool mapper16::loadState(stateReader& in) {
    fields staging = state;
    int32_t offset = lastPrgOffset;
    stateFields(in, staging, offset);
    in.check(lastPrgOffsetValid(offset));
    for (uint32_t w : staging.chrWindows) in.check(hasChrRam ? w == 0 : windowValid(w, 0x400, chrSize));
    for (uint32_t w : staging.prgWindows) in.check(windowValid(w, 0x4000, prgSize));
    if (!in.valid()) return false;
    state = staging;
    lastPrgOffset = offset;
    applyMirroring();
    updateWindows();
    return true;
}
