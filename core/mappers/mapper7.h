#pragma once
#include "core/mappers/mapper0.h"

// AxROM: one 32 KB PRG bank and one-screen mirroring chosen by a single register.
class mapper7 : public mapper0 {
public:
    mapper7();

    void cpuWrite(uint16_t address, uint8_t value) override;
    void saveState(stateWriter& out) override;
    bool loadState(stateReader& in) override;

    uint8_t control = 0;

private:
    void writeControl(uint8_t value);
    template <class Io> void stateFields(Io& io) {
        io.u8(control);
        io.i32(lastPrgOffset);
        io.u32(prgWindow0);
        io.u32(prgWindow1);
    }
};
