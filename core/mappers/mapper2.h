#pragma once
#include "core/mappers/mapper0.h"

// UxROM: a switchable 16 KB bank at $8000, the last bank fixed at $C000.
class mapper2 : public mapper0 {
public:
    mapper2();

    void cpuWrite(uint16_t address, uint8_t value) override;
    void saveState(stateWriter& out) override;
    bool loadState(stateReader& in) override;

    uint8_t bank = 0;

private:
    void selectBank(uint8_t value);
    template <class Io> void stateFields(Io& io) {
        io.u8(bank);
        io.i32(lastPrgOffset);
        io.u32(prgWindow0);
        io.u32(prgWindow1);
    }
};
