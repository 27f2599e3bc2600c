#pragma once
#include "core/mapper.h"

// NROM: 16 or 32 KB of PRG ROM, 8 KB of CHR, no bank switching.
class mapper0 : public mapper {
public:
    mapper0();

    void cpuWrite(uint16_t address, uint8_t value) override;
    uint8_t cpuRead(uint16_t address, bool dataRead) override;
    uint8_t ppuRead(uint16_t address) override;
    void fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                      uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) override;
    void fetchTile(uint16_t address, uint8_t row, uint8_t& low, uint8_t& high,
                   int32_t& tileId, int32_t& chrAddress) override;
    bool loadState(stateReader& in) override;

    // 16 KB ROMs mirror the first bank at $C000, so both windows are 0 then.
    uint32_t prgWindow0 = 0;
    uint32_t prgWindow1 = 0;
    // The 8 KB of CHR ROM in use: always 0 here, banked by CNROM.
    uint32_t chrWindow = 0;

protected:
    // After any change of the windows: the CPU reads them through the page table.
    void prgWindowsChanged() { setPrgWindows(prgWindow0, prgWindow1); }
    // These boards keep the header's mirroring: a state that says otherwise is not theirs.
    bool headerMirroringKept() const {
        return mirroringIs(cart.verticalMirroring ? mirroring::vertical : mirroring::horizontal);
    }
};
