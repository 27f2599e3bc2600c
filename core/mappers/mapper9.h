#pragma once
#include "core/mapper.h"

// MMC2: an 8 KB PRG bank at $8000 with the last three fixed, and two CHR
// registers per 4 KB half chosen by a latch that the PPU's own reads of tiles
// $FD and $FE switch. mapper10 (MMC4) shares everything but the PRG banking and
// the exactness of latch 0.
class mapper9 : public mapper {
public:
    mapper9();

    void cpuWrite(uint16_t address, uint8_t value) override;
    uint8_t cpuRead(uint16_t address, bool dataRead) override;
    uint8_t ppuRead(uint16_t address) override;
    void fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                      uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) override;
    void saveState(stateWriter& out) override;
    bool loadState(stateReader& in) override;

    // Everything of the state part except lastPrgOffset, which the base holds.
    struct fields {
        uint16_t registerMask = 0xF000;
        uint16_t chrMask = 0;
        uint16_t prgMask = 0;
        uint8_t latch0 = 0;
        uint8_t latch1 = 0;
        uint8_t prgBank = 0;
        uint8_t chrFd0 = 0;
        uint8_t chrFe0 = 0;
        uint8_t chrFd1 = 0;
        uint8_t chrFe1 = 0;
        uint8_t mirroring = 0;
        uint32_t chrWindows[2] = {};
        uint32_t prgWindows[4] = {};
    };
    fields state;

protected:
    // prgBankSize: the switchable PRG unit at $8000, 8 KB or 16 KB. exactLatch0:
    // latch 0 triggers only on the first high-plane byte of its tiles.
    mapper9(uint32_t prgBankSize, bool exactLatch0);

private:
    uint32_t prgBankSize;
    bool exactLatch0;

    void setMasks(fields& f) const;
    void updatePrgWindows();
    void updateChrWindows();
    void updateLatches(uint32_t address);
    template <class Io> static void stateFields(Io& io, fields& f, int32_t& lastOffset) {
        io.u16(f.registerMask);
        io.u16(f.chrMask);
        io.u16(f.prgMask);
        io.flag(f.latch0);
        io.flag(f.latch1);
        io.u8(f.prgBank);
        io.u8(f.chrFd0);
        io.u8(f.chrFe0);
        io.u8(f.chrFd1);
        io.u8(f.chrFe1);
        io.u8(f.mirroring);
        io.i32(lastOffset);
        for (uint32_t& w : f.chrWindows) io.u32(w);
        for (uint32_t& w : f.prgWindows) io.u32(w);
    }
};
