#pragma once
#include "core/mapper.h"
#include "core/mappers/serialEeprom.h"

// Bandai FCG / LZ93D50 (numbers 16, 153 and 159): sixteen registers decoded from
// the low address bits, 1 KB CHR banks, a 16 KB PRG bank with the last one fixed,
// a CPU-cycle IRQ counter and, on 16 and 159, a serial EEPROM kept in PRG RAM.
class mapper16 : public mapper {
public:
    mapper16();

    void cpuClock(uint32_t cycles) override;
    void frameEnd(uint32_t cyclesRemoved) override;
    void cpuWrite(uint16_t address, uint8_t value) override;
    uint8_t cpuRead(uint16_t address, bool dataRead) override;
    uint8_t ppuRead(uint16_t address) override;
    void fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                      uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) override;
    void saveState(stateWriter& out) override;
    bool loadState(stateReader& in) override;

    // Everything of the state part except lastPrgOffset, which the base holds.
    struct fields {
        uint8_t registers[16] = {};
        uint32_t chrWindows[8] = {};
        uint32_t prgWindows[2] = {};
        uint32_t lastCycles = 0;
        uint16_t irqCounter = 0;
        bool irqEnabled = false;
        bool irqPending = false;
        serialEeprom eeprom;
    };
    fields state;

private:
    // Board 153 has 8 KB of battery RAM at $6000-$7FFF instead of the EEPROM and
    // a 256 KB outer PRG bank; its registers answer only at $8000-$FFFF.
    bool ramBoard;

    void updateWindows();
    void applyMirroring();
    void countCycles(uint32_t elapsed);
    template <class Io> static void stateFields(Io& io, fields& f, int32_t& lastOffset) {
        io.bytes(f.registers, sizeof f.registers);
        io.i32(lastOffset);
        io.u32(f.lastCycles);
        io.u16(f.irqCounter);
        io.flag(f.irqEnabled);
        io.flag(f.irqPending);
        f.eeprom.stateFields(io);
        for (uint32_t& w : f.chrWindows) io.u32(w);
        for (uint32_t& w : f.prgWindows) io.u32(w);
    }
};
