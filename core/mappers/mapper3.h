#pragma once
#include "core/mappers/mapper0.h"

// CNROM: fixed PRG ROM as NROM, a switchable 8 KB CHR ROM bank.
class mapper3 : public mapper0 {
public:
    mapper3();

    void cpuWrite(uint16_t address, uint8_t value) override;
    void saveState(stateWriter& out) override;
    bool loadState(stateReader& in) override;

    uint8_t chrBank = 0;
    uint8_t bankMask;

private:
    void selectChrBank(uint8_t value);
    template <class Io> void stateFields(Io& io) {
        io.u8(chrBank);
        io.u8(bankMask);
        io.i32(lastPrgOffset);
        io.u32(chrWindow);
        io.u32(prgWindow0);
        io.u32(prgWindow1);
    }
};
