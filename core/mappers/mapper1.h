#pragma once
#include "core/mapper.h"

// Serial-load banking: five one-bit writes fill a register chosen by the address
// of the fifth. 16/32 KB PRG, 4/8 KB CHR, four mirrorings, PRG RAM disable.
class mapper1 : public mapper {
public:
    mapper1();

    void cpuWrite(uint16_t address, uint8_t value) override;
    uint8_t cpuRead(uint16_t address, bool dataRead) override;
    void cpuModify(uint16_t address, uint8_t oldValue, uint8_t newValue) override;
    uint8_t ppuRead(uint16_t address) override;
    void fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                      uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) override;
    void fetchTile(uint16_t address, uint8_t row, uint8_t& low, uint8_t& high,
                   int32_t& tileId, int32_t& chrAddress) override;
    void saveState(stateWriter& out) override;
    bool loadState(stateReader& in) override;

    // The state part in file order: 33 bytes.
    template <class Io> void stateFields(Io& io) {
        io.u8(regs.shiftValue);
        io.u8(regs.shiftCount);
        for (uint8_t& r : regs.registers) io.u8(r);
        io.flag(regs.chr8kMode);
        io.flag(regs.prg32kMode);
        io.flag(regs.prgFixFirst);
        io.u8(regs.chrBank0);
        io.u8(regs.chrBank1);
        io.flag(regs.prgRamDisabled);
        io.u8(regs.prgBank);
        io.i32(lastPrgOffset);
        io.u32(chrWindow0);
        io.u32(chrWindow1);
        io.u32(prgWindow0);
        io.u32(prgWindow1);
    }

    // Everything a write can change; the windows follow from it.
    struct registerFile {
        uint8_t shiftValue = 0;     // first write in bit 0
        uint8_t shiftCount = 0;     // 0-5
        uint8_t registers[4] = {};  // control, CHR bank 0, CHR bank 1, PRG bank
        uint8_t chr8kMode = 0;
        uint8_t prg32kMode = 0;
        uint8_t prgFixFirst = 0;
        uint8_t chrBank0 = 0;
        uint8_t chrBank1 = 0;
        uint8_t prgRamDisabled = 0;
        uint8_t prgBank = 0;
    };
    registerFile regs;

    uint32_t chrWindow0 = 0, chrWindow1 = 0x1000;  // $0000 and $1000, 4 KB each
    uint32_t prgWindow0 = 0, prgWindow1 = 0;       // $8000 and $C000, 16 KB each

private:
    void mirroringFromControl(uint8_t control);
    void applyControl(uint8_t control);
    void updateWindows();
    bool stagedValid() const;
    // The window follows the tile's address; a long row wraps inside that window.
    uint32_t chrOffset(uint32_t tileAddress, uint32_t byteAddress) const {
        return ((tileAddress & 0x1000) ? chrWindow1 : chrWindow0) + (byteAddress & 0x0FFF);
    }
};
