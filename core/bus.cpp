#include "core/bus.h"

#include "core/apu.h"
#include "core/coreLinks.h"
#include "core/cpu.h"
#include "core/globals.h"
#include "core/input.h"
#include "core/mapper.h"
#include "core/ppu.h"
#include "core/sysMemory.h"

uint8_t cpuBusRead(uint16_t address, bool dataRead) {
    if (address < 0x2000) return gSysMemory->ram[address & 0x7FF];
    // The cartridge before the registers: nearly every other read is code or ROM data.
    if (address >= 0x4020) return gMapper ? gMapper->cpuRead(address, dataRead) : 0;
    // The PPU runs behind the CPU until something looks at it; it syncs for its own
    // register reads. The sound unit and the pads hold nothing it draws or reports,
    // so their reads leave it behind.
    if (address < 0x4000) return gPpu ? gPpu->busRead(address & 7) : 0;
    if (address < 0x4015) return 0;
    if (address == 0x4015) {
        if (!gApu) return 0;
        gApu->sync();
        return gApu->readStatus();
    }
    if (address == 0x4016) return gInput ? gInput->readPort(1) : 0;
    if (address == 0x4017) return gInput ? gInput->readPort(2) : 0;
    // $4018-$401E are PPU indexes 1-7 and $401F the bus-latch index 8.
    if (!gPpu) return 0;
    gPpu->sync();
    return gPpu->readRegister(static_cast<uint8_t>(address - 0x4017));
}

void cpuBusWrite(uint16_t address, uint8_t value) {
    if (address < 0x2000) {
        gSysMemory->ram[address & 0x7FF] = gLinks.onRamWrite ? gLinks.onRamWrite(address, value) : value;
        return;
    }
    // The PPU registers, sprite memory and the bank switches change what the PPU fetches
    // and shows: it first runs up to the CPU. The sound unit and the pads' strobe change
    // nothing it sees, so their writes leave it behind.
    if (address < 0x4000) {
        if (!gPpu) return;
        gPpu->sync();
        gPpu->writeRegister(address & 7, value);
    } else if (address < 0x4014 || address == 0x4015 || address == 0x4017) {
        if (!gApu) return;
        gApu->sync();
        gApu->writeRegister(address & 0x1F, value);
    } else if (address == 0x4014) {
        if (gPpu) gPpu->sync();
        oamDma(value);
    } else if (address == 0x4016) {
        if (gInput) gInput->writeStrobe(value);
    } else if (address < 0x4020) {
        if (!gPpu) return;
        gPpu->sync();
        gPpu->writeRegister(static_cast<uint8_t>(address - 0x4017), value);
    } else if (gMapper) {
        const bool registers = gPpu && address >= gMapper->registersFrom;
        if (registers) gPpu->sync();
        gMapper->cpuWrite(address, value);
        if (registers) gPpu->settle();
    }
}

void cpuBusModify(uint16_t address, uint8_t oldValue, uint8_t newValue) {
    if (address < 0x4020 || !gMapper) {
        cpuBusWrite(address, newValue);
        return;
    }
    const bool registers = gPpu && address >= gMapper->registersFrom;
    if (registers) gPpu->sync();
    gMapper->cpuModify(address, oldValue, newValue);
    if (registers) gPpu->settle();
}

void oamDma(uint8_t page) {
    if (gPpu) {
        uint16_t base = static_cast<uint16_t>(page << 8);
        for (int i = 0; i < 256; ++i) gSysMemory->oam[gPpu->oamAddr++] = cpuBusRead(static_cast<uint16_t>(base + i));
    }
    if (gCpu) {
        gCpu->dmaStall = 1;
        gCpu->cyclesAfter += 513 + (gCpu->oddCycle ? 1 : 0);
        gCpu->cycles = gCpu->cyclesAfter;
    }
}

uint8_t ppuBusRead(uint16_t address) {
    if (address < 0x2000) return gMapper ? gMapper->ppuRead(address) : 0;
    if (address < 0x3F00) {
        uint16_t offset = address & 0x3FF;
        uint8_t table = physicalTable(address);
        return offset < 0x3C0 ? gSysMemory->nametableTiles[table][offset]
                              : gSysMemory->attributeTables[table][offset & 0x3F];
    }
    if (address < 0x4000) return gSysMemory->paletteRam[address & 0x1F];
    return 0;
}

void ppuBusWrite(uint16_t address, uint8_t value) {
    if (address < 0x2000) {
        if (gMapper) gMapper->ppuWrite(address, value);
    } else if (address < 0x3F00) {
        uint16_t offset = address & 0x3FF;
        uint8_t table = physicalTable(address);
        if (offset < 0x3C0)
            gSysMemory->nametableTiles[table][offset] = value;
        else
            gSysMemory->attributeTables[table][offset & 0x3F] = value;
    } else if (address < 0x4000) {
        if ((address & 0xF) == 0) gSysMemory->backgroundColour = value;
        // Entries $10/$14/$18/$1C are shared with $00/$04/$08/$0C.
        if ((address & 3) == 0) {
            gSysMemory->paletteRam[address & 0x0C] = value;
            gSysMemory->paletteRam[0x10 + (address & 0x0C)] = value;
        } else {
            gSysMemory->paletteRam[address & 0x1F] = value;
        }
    }
}
