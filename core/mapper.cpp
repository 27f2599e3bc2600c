/*
 * Shared mapper base: the constructor caches the ROM and RAM pointers and sizes of gCartridge,
 * which must already exist, and the helpers below set the name-table map, reduce bank numbers and
 * fill the CPU page table.
 */
#include "core/mapper.h"

#include <cstring>

mapper::mapper()
    : cart(*gCartridge),
      prg(cart.prgRom.data()),
      prgSize(static_cast<uint32_t>(cart.prgRom.size())),
      chr(cart.chrRom.empty() ? nullptr : cart.chrRom.data()),
      chrSize(static_cast<uint32_t>(cart.chrRom.size())),
      chrRam(cart.chrRam.empty() ? nullptr : cart.chrRam.data()),
      tileSource(cart.chrRamTileSource.empty() ? nullptr : cart.chrRamTileSource.data()),
      prgRam(cart.prgRam.data()),
      hasChrRam(cart.chrBanks == 0) {}

namespace {

// Rows follow the mirroring enum; each gives the physical table for the four name-table slots.
const uint8_t mirroringMaps[5][4] = {{0, 0, 1, 1}, {0, 1, 0, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 1, 2, 3}};

}  // namespace

void mapper::setMirroring(mirroring m) {
    std::memcpy(gSysMemory->nametableMap, mirroringMaps[static_cast<int>(m)], 4);
}

bool mapper::mirroringIs(mirroring m) const {
    return std::memcmp(gSysMemory->nametableMap, mirroringMaps[static_cast<int>(m)], 4) == 0;
}

uint32_t mapper::bankOffset(int32_t bank, uint32_t bankSize, uint32_t romSize) {
    int32_t count = static_cast<int32_t>(romSize / bankSize);
    if (count <= 0) return 0;
    // Example: bank -1 of 16 KB in a 128 KB ROM: count 8, -1 % 8 is -1, so bank 7, offset 0x1C000.
    int32_t b = bank % count;
    if (b < 0) b += count;
    return static_cast<uint32_t>(b) * bankSize;
}

void mapper::setPrgPages(uint32_t page0, uint32_t page1, uint32_t page2, uint32_t page3) {
    const uint32_t offsets[4] = {page0, page1, page2, page3};
    for (int i = 0; i < 4; ++i) {
        prgPageOffsets[4 + i] = offsets[i];
        prgReadPages[4 + i] = prg + offsets[i];
    }
}
