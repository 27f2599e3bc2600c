#pragma once
#include "core/mapper.h"

// Eight bank registers behind a bank select, 8 KB PRG and 1/2 KB CHR banks, and a
// scanline counter clocked by pattern fetches with A12 set that raises the IRQ.
class mapper4 : public mapper {
public:
    mapper4();

    void cpuWrite(uint16_t address, uint8_t value) override;
    uint8_t cpuRead(uint16_t address, bool dataRead) override;
    uint8_t ppuRead(uint16_t address) override;
    void fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                      uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) override;
    void fetchTile(uint16_t address, uint8_t row, uint8_t& low, uint8_t& high,
                   int32_t& tileId, int32_t& chrAddress) override;
    uint32_t quietFetchDots() const override;
    void saveState(stateWriter& out) override;
    bool loadState(stateReader& in) override;

    // The state part in file order: 77 bytes.
    template <class Io> void stateFields(Io& io) {
        io.u16(registerMask);
        io.u16(chrMask);
        io.u16(prgMask);
        io.flag(regs.chrInvert);
        io.flag(regs.prgMode);
        io.u8(regs.bankSelect);
        for (uint8_t& r : regs.bankRegisters) io.u8(r);
        io.i32(lastPrgOffset);
        io.flag(regs.irqEnabled);
        io.u8(regs.irqLatch);
        io.u8(regs.irqCounter);
        io.flag(regs.irqPending);
        io.i32(regs.lastScanline);
        for (uint32_t& w : chrWindows) io.u32(w);
        for (uint32_t& w : prgWindows) io.u32(w);
    }

    // Everything a write or a counter clock can change; the windows follow from it.
    struct registerFile {
        uint8_t chrInvert = 0;
        uint8_t prgMode = 0;
        uint8_t bankSelect = 0;
        uint8_t bankRegisters[8] = {0, 2, 4, 5, 6, 7, 0, 1};
        uint8_t irqEnabled = 0;
        uint8_t irqLatch = 0;
        uint8_t irqCounter = 0;
        uint8_t irqPending = 0;     // requested and not yet acknowledged
        int32_t lastScanline = -1;  // line of the last counter clock
    };
    registerFile regs;

    // Fixed by the cartridge; a state file never changes them.
    uint16_t registerMask = 0xE001;
    uint16_t chrMask;  // 1 KB CHR banks - 1
    uint16_t prgMask;  // 8 KB PRG banks - 1

    uint32_t chrWindows[8] = {};  // 1 KB each from $0000
    uint32_t prgWindows[4] = {};  // 8 KB each from $8000

private:
    void mirroringFromCartridge();
    void updateWindows();
    bool stagedValid() const;
    void fetchByte(uint32_t tileAddress, uint32_t byteAddress, uint8_t& pattern,
                   int32_t& tileId, int32_t& chrAddress) const;
    void clockCounter(uint16_t address);
};
