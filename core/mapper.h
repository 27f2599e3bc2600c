#pragma once
#include <cstdint>

#include "core/cartridge.h"
#include "core/coreLinks.h"
#include "core/globals.h"
#include "core/stateIo.h"
#include "core/sysMemory.h"

// Bank-switching hardware of the cartridge. The constructor of a class reads the
// cartridge (gCartridge) and sets the name-table map in gSysMemory.
class mapper {
public:
    virtual ~mapper() = default;

    // Called by the pass only for a class that sets clockedByCpu.
    virtual void cpuClock(uint32_t cycles) {}
    // cyclesRemoved: what the frame end just took off the CPU's cycle count.
    virtual void frameEnd(uint32_t cyclesRemoved) {}
    virtual void cpuWrite(uint16_t address, uint8_t value) = 0;
    virtual uint8_t cpuRead(uint16_t address, bool dataRead) = 0;
    // The two writes of a read-modify-write instruction, on consecutive cycles. Boards
    // take both, except those that ignore a write on the cycle after a write.
    virtual void cpuModify(uint16_t address, uint8_t oldValue, uint8_t newValue) {
        cpuWrite(address, oldValue);
        cpuWrite(address, newValue);
    }
    // CHR ROM ignores writes; CHR RAM is never banked, in every class.
    virtual void ppuWrite(uint16_t address, uint8_t value) {
        if (hasChrRam && address < 0x2000) chrRamWrite(address, value);
    }
    virtual uint8_t ppuRead(uint16_t address) = 0;
    // No class overrides it, so it stays off the virtual table of the fetch path.
    // Inline: the PPU asks for it once per fetched tile.
    uint8_t attributePalette(uint8_t a10, uint8_t a11, uint8_t coarseX, uint8_t coarseY) const {
        uint8_t p = gSysMemory->nametableMap[(a10 * 2 + a11) & 3] & 3;
        uint8_t b = gSysMemory->attributeTables[p][(((coarseY & 0x1C) << 1) | (coarseX >> 2)) & 0x3F];
        int shift = ((coarseY & 2) ? 4 : 0) + ((coarseX & 2) ? 2 : 0);
        return (b >> shift) & 3;
    }
    virtual void fetchPattern(uint16_t address, uint8_t row, bool lowPlane,
                              uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) = 0;
    // Both planes of a pattern row: the low-plane fetch, then the high-plane one.
    // A class overrides it only where one call gives exactly what the two give.
    virtual void fetchTile(uint16_t address, uint8_t row, uint8_t& low, uint8_t& high,
                           int32_t& tileId, int32_t& chrAddress) {
        fetchPattern(address, row, true, low, tileId, chrAddress);
        fetchPattern(address, row, false, high, tileId, chrAddress);
    }
    // The row of a background tile (row below 8) as its fetch would give it, read
    // without the fetch's side effects; false where the class's fetches are not plain
    // reads of the CHR pages or of CHR RAM.
    bool peekTile(uint16_t address, uint8_t row, uint8_t& low, uint8_t& high) const {
        if (const uint8_t* bytes = chrPages[(address >> 10) & 7]) {
            const uint32_t offset = (address & 0x3FFu) + row;
            low = bytes[offset];
            high = bytes[offset + 8];
            return true;
        }
        if (!hasChrRam) return false;
        low = chrRam[(address + row) & 0x1FFF];
        high = chrRam[(address + row + 8) & 0x1FFF];
        return true;
    }
    // A CPU read straight from PRG ROM, the same as cpuRead gives, when the address
    // lies in a page of the table; false leaves the read to the bus. Code fetches
    // and ROM data so skip the virtual call.
    bool prgPageRead(uint16_t address, bool dataRead, uint8_t& value) {
        const uint32_t page = address >> 13;
        const uint8_t* bytes = prgReadPages[page];
        if (!bytes) return false;
        const uint32_t offset = address & 0x1FFF;
        if (dataRead) lastPrgOffset = static_cast<int32_t>(prgPageOffsets[page] + offset);
        value = bytes[offset];
        return true;
    }
    // CHR ROM that the PPU reads a background row from directly, per 1 KB page of
    // $0000-$1FFF, with each page's ROM offset; null where a fetch must go through
    // fetchTile (CHR RAM, banking the pages do not follow, fetches with side effects).
    const uint8_t* chrPages[8] = {};
    uint32_t chrPageOffsets[8] = {};
    // The same for CHR RAM, which is never banked: its 8 KB where the class's fetches
    // of it are plain reads, else null. The PPU runs up to every write to it, so a row
    // read here is the one the fetch would read.
    const uint8_t* chrRamRows = nullptr;
    // The tile id a fetch of CHR RAM gives for a pattern address below $2000: the PRG
    // tile its data was written from, where the video matches CHR-RAM tiles.
    int32_t chrRamTileId(uint32_t address) const {
        return gLinks.chrRamMatch ? tileSource[address >> 4] : static_cast<int32_t>(address >> 4);
    }
    // Both planes of a pattern row as fetchTile gives them, read from the CHR pages or
    // CHR RAM: `address` is the low plane's byte, below $2000, with the high plane's 8 on
    // in the same 1 KB page. False where the class's fetches must be made.
    bool readRow(uint32_t address, uint8_t& low, uint8_t& high, int32_t& tileId, int32_t& chrAddress) const {
        const uint32_t page = address >> 10;
        if (const uint8_t* bytes = chrPages[page]) {
            const uint32_t offset = address & 0x3FF;
            low = bytes[offset];
            high = bytes[offset + 8];
            tileId = static_cast<int32_t>((chrPageOffsets[page] + offset + 8) >> 4);
            return true;
        }
        if (!chrRamRows) return false;
        low = chrRamRows[address];
        high = chrRamRows[address + 8];
        tileId = chrRamTileId(address + 8);
        chrAddress = static_cast<int32_t>((address + 8) & 0xFFF0);
        return true;
    }
    // The same for any fetchTile (a sprite's row, perhaps out of its range): false also
    // where the row leaves its plane's page, which each class wraps by its own rule.
    bool readTile(uint16_t address, uint8_t row, uint8_t& low, uint8_t& high, int32_t& tileId,
                  int32_t& chrAddress) const {
        const uint32_t plane = patternPlaneAddress(address, row, true) & 0x1FFF;
        if ((plane & 0x3FF) + row + 8 >= 0x400) return false;
        return readRow(plane + row, low, high, tileId, chrAddress);
    }
    // How many dots the PPU may run from now before a pattern fetch could raise the
    // CPU's IRQ; the PPU never runs further behind the CPU than that.
    virtual uint32_t quietFetchDots() const { return UINT32_MAX; }
    virtual void saveState(stateWriter& out) {}
    // Reads the part into a staging copy; commits and returns true only when valid.
    virtual bool loadState(stateReader& in) { return in.valid(); }

    int32_t lastPrgOffset = -1;
    // The class counts CPU cycles: the pass calls cpuClock every step.
    bool clockedByCpu = false;
    // Writes from here up can change what the PPU fetches (below: PRG RAM only).
    uint16_t registersFrom = 0x8000;

protected:
    mapper();

    enum class mirroring { vertical, horizontal, oneScreenA, oneScreenB, fourScreen };
    void setMirroring(mirroring m);
    // Whether the name-table map (as a state file may have left it) is this mirroring.
    bool mirroringIs(mirroring m) const;

    // Offset of a bank in a ROM: the bank number is reduced modulo the ROM's bank
    // count (negative numbers count from the last bank), so no window leaves its ROM.
    static uint32_t bankOffset(int32_t bank, uint32_t bankSize, uint32_t romSize);
    // The mask a board applies to bank numbers for a ROM of this many banks: the next
    // power of two at or above the count, less one (0 for none). Banks the mask lets
    // through past the end of a ROM of another size are left to bankOffset.
    static uint16_t bankNumberMask(uint32_t bankCount) {
        uint32_t size = 1;
        while (size < bankCount) size <<= 1;
        return static_cast<uint16_t>(size - 1);
    }
    // A window read from a state file must lie inside its ROM.
    static bool windowValid(uint32_t offset, uint32_t windowSize, uint32_t romSize) {
        return romSize >= windowSize && offset <= romSize - windowSize;
    }
    bool lastPrgOffsetValid(int32_t offset) const {
        return offset == -1 || (offset >= 0 && static_cast<uint32_t>(offset) < prgSize);
    }

    // Points the four 8 KB pages of $8000-$FFFF at these PRG ROM offsets (each
    // inside the ROM). Called whenever the windows change; a class whose reads
    // there are not plain ROM never calls it, so they stay with its cpuRead.
    void setPrgPages(uint32_t page0, uint32_t page1, uint32_t page2, uint32_t page3);
    // Points the eight CHR pages at these CHR ROM offsets (each page inside the ROM);
    // called whenever the windows change. CHR RAM keeps no pages but its rows.
    void setChrPages(const uint32_t (&offsets)[8]) {
        if (hasChrRam) {
            chrRamRows = chrRam;
            return;
        }
        for (int p = 0; p < 8; ++p) {
            chrPages[p] = chr + offsets[p];
            chrPageOffsets[p] = offsets[p];
        }
    }
    // The same for one 8 KB window.
    void setChrWindow(uint32_t offset) {
        uint32_t offsets[8];
        for (uint32_t p = 0; p < 8; ++p) offsets[p] = offset + p * 0x400;
        setChrPages(offsets);
    }
    // The same for two 16 KB windows at $8000 and $C000.
    void setPrgWindows(uint32_t window0, uint32_t window1) {
        setPrgPages(window0, window0 + 0x2000, window1, window1 + 0x2000);
    }

    uint8_t prgRamRead(uint16_t address) const { return prgRam[address & 0x1FFF]; }
    void prgRamWrite(uint16_t address, uint8_t value) {
        prgRam[address & 0x1FFF] = value;
        if (cart.battery) cart.prgRamDirty = true;
    }
    uint8_t prgRead(uint32_t offset, bool dataRead) {
        if (dataRead) lastPrgOffset = static_cast<int32_t>(offset);
        return prg[offset];
    }
    // CHR RAM is never banked; a write records the PRG tile the data came from.
    uint8_t chrRamRead(uint16_t address) const { return chrRam[address & 0x3FFF]; }
    void chrRamWrite(uint16_t address, uint8_t value) {
        chrRam[address & 0x3FFF] = value;
        if (lastPrgOffset != -1) tileSource[(address & 0x3FFF) >> 4] = lastPrgOffset >> 4;
    }
    // Row 8-15 is the next tile of an 8x16 sprite; the high plane is 8 bytes on.
    // Returns the address of the plane's first byte and leaves the row within it.
    static uint32_t patternPlaneAddress(uint16_t address, uint8_t& row, bool lowPlane) {
        uint32_t a = address;
        if (row >= 8) { a += 16; row = static_cast<uint8_t>(row - 8); }
        if (!lowPlane) a += 8;
        return a;
    }
    // The pattern address of the byte, at most 0x1FFF + 0xFF + 0x18.
    static uint32_t patternByteAddress(uint16_t address, uint8_t row, bool lowPlane) {
        uint32_t a = patternPlaneAddress(address, row, lowPlane);
        return a + row;
    }
    void fetchChrRam(uint32_t byteAddress, uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) const {
        uint32_t a = byteAddress & 0x1FFF;
        pattern = chrRam[a];
        chrAddress = static_cast<int32_t>(a & 0xFFF0);
        tileId = chrRamTileId(a);
    }

    cartridge& cart;
    const uint8_t* prg;     // PRG ROM
    uint32_t prgSize;
    const uint8_t* chr;     // CHR ROM; null with CHR RAM
    uint32_t chrSize;
    uint8_t* chrRam;        // null with CHR ROM
    int32_t* tileSource;
    uint8_t* prgRam;
    bool hasChrRam;

private:
    // The 8 KB pages of the CPU space, derived from the windows and so never part
    // of a state file. Null: not in the table (always so below $8000).
    const uint8_t* prgReadPages[8] = {};
    uint32_t prgPageOffsets[8] = {};
};
