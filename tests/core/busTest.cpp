/*
 * These tests exercise the emulated CPU and PPU buses through the global objects the core shares:
 * gSysMemory, gCartridge and gMapper, plus gPpu, gCpu and gInput. A test may create gPpu, gCpu or
 * gInput, and the fixture deletes them afterwards. Each test drives the buses only through
 * cpuBusWrite, cpuBusRead, ppuBusWrite, ppuBusRead and oamDma, then checks the memory arrays and
 * device fields the access should reach. Row tables cover address mirrors, nametable arrangements
 * and palette mirrors. A RAM-write hook records each call and returns the inverted byte, which
 * proves the hook's return value is what gets stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/input.h"
#include "core/mapper.h"
#include "core/ppu.h"
#include "tests/support/inesBuilder.h"

namespace {

// Records every RAM write the hook sees, as an address and a value. It is global, so the test
// clears it before installing the hook.
std::vector<std::pair<uint16_t, uint8_t>> ramWrites;
// Returns the complement of the value. Finding 0xF0 in RAM after writing 0x0F then shows that the
// hook's result, not the written byte, reaches memory.
uint8_t invertRamWrite(uint16_t address, uint8_t value) {
    ramWrites.emplace_back(address, value);
    return static_cast<uint8_t>(~value);
}

class busTest : public coreFixture {
protected:
    // Deletes the devices a test created with new. Resetting each pointer to null keeps the next
    // test from seeing a freed object, and deleting a null pointer is harmless for tests that made
    // none. Base teardown runs last.
    void TearDown() override {
        delete gPpu;
        gPpu = nullptr;
        delete gCpu;
        gCpu = nullptr;
        delete gInput;
        gInput = nullptr;
        coreFixture::TearDown();
    }
};

TEST_F(busTest, ramMirrorsAndRuleEngineHook) {
    // RAM repeats every 2 KiB. For example, 0x0801 & 0x7FF = 1, so $0801, $1801 and $0001 all
    // reach ram[1].
    cpuBusWrite(0x0801, 0x5A);
    EXPECT_EQ(gSysMemory->ram[1], 0x5A);
    EXPECT_EQ(cpuBusRead(0x1801), 0x5A);
    EXPECT_EQ(cpuBusRead(0x0001), 0x5A);

    ramWrites.clear();
    gLinks.onRamWrite = invertRamWrite;
    cpuBusWrite(0x1FFF, 0x0F);
    ASSERT_EQ(ramWrites.size(), 1u);
    EXPECT_EQ(ramWrites[0].first, 0x1FFF);  // the unmirrored address
    EXPECT_EQ(ramWrites[0].second, 0x0F);
    // The same masking applies here: 0x1FFF & 0x7FF = 0x7FF, and the byte stored there is the
    // hook's 0xF0, not the written 0x0F.
    EXPECT_EQ(gSysMemory->ram[0x7FF], 0xF0);
    cpuBusWrite(0x6000, 0x0F);  // not RAM: no rule sees it
    EXPECT_EQ(ramWrites.size(), 1u);
}

TEST_F(busTest, absentObjectsReadZeroAndIgnoreWrites) {
    // No PPU, APU, pads or mapper: every such access is a no-op.
    for (uint16_t a : {0x2000, 0x2002, 0x3FFF, 0x4000, 0x4014, 0x4015, 0x4016, 0x4017, 0x4018, 0x401F, 0x4020,
                       0x6000, 0x8000, 0xFFFF}) {
        SCOPED_TRACE(testing::Message() << std::hex << a);
        cpuBusWrite(a, 0xFF);
        EXPECT_EQ(cpuBusRead(a, true), 0);
    }
    EXPECT_EQ(ppuBusRead(0x0000), 0);
    ppuBusWrite(0x1000, 1);
    // With no PPU, oamDma copies nothing, so OAM stays zero.
    oamDma(0x02);
    EXPECT_EQ(gSysMemory->oam[0], 0);
}

TEST_F(busTest, cartridgeRangeGoesToMapper) {
    // Flags 0x02 set the battery bit, which is what lets PRG RAM writes set prgRamDirty.
    ASSERT_TRUE(loadImage(inesBuilder(2, 1, 0x02)));
    cpuBusWrite(0x6123, 0x77);
    EXPECT_EQ(gCartridge->prgRam[0x123], 0x77);
    EXPECT_EQ(cpuBusRead(0x6123), 0x77);
    EXPECT_TRUE(gCartridge->prgRamDirty);
    // With a mapper loaded, $4020 to $5FFF still read 0. Only $6000 and above reach cartridge
    // memory.
    EXPECT_EQ(cpuBusRead(0x4020), 0);
    EXPECT_EQ(cpuBusRead(0x5FFF), 0);
    // With two 16 KiB PRG banks, $C401 is PRG offset 0xC401 - 0x8000 = 0x4401. inesTag gives the
    // byte the builder placed there. A plain read leaves lastPrgOffset at -1 because no data-read
    // flag is passed.
    EXPECT_EQ(cpuBusRead(0xC401), inesTag(0x4401));
    EXPECT_EQ(gMapper->lastPrgOffset, -1);
    cpuBusRead(0xC401, true);  // the data-read flag reaches the mapper
    EXPECT_EQ(gMapper->lastPrgOffset, 0x4401);
    EXPECT_EQ(ppuBusRead(0x1C01), inesTag(0x1C01));
    // The APU and OAM DMA ports are not cartridge space, so they still read 0.
    EXPECT_EQ(cpuBusRead(0x4000), 0);
    EXPECT_EQ(cpuBusRead(0x4014), 0);
}

TEST_F(busTest, ppuRegistersAndTheirMirrors) {
    gPpu = new ppu();
    // PPU registers repeat every 8 bytes up to $3FFF. So $2008 acts as $2000, and $3FFF acts as
    // $2007 because 0x3FFF & 7 = 7.
    cpuBusWrite(0x2008, 0x04);  // $2000
    EXPECT_EQ(gPpu->ctrl, 0x04);
    gPpu->v = 0x2000;
    cpuBusWrite(0x3FFF, 0x66);  // $2007
    // With v at $2000, the data-port write lands in byte 0 of the table chosen by nametableMap[0],
    // masked to the four tables.
    EXPECT_EQ(gSysMemory->nametableTiles[gSysMemory->nametableMap[0] & 3][0], 0x66);

    gSysMemory->oam[9] = 0xAB;
    gPpu->oamAddr = 9;
    // $4018 to $401F reach the PPU as register indices 1 to 8, that is, the address minus $4017.
    // So $401B is $2004, $4019 is $2002 and $4018 is $2001.
    EXPECT_EQ(cpuBusRead(0x401B), 0xAB);  // $2004
    gPpu->vblank = 1;
    // Reading $2002 clears vblank.
    cpuBusRead(0x4019);                   // $2002
    EXPECT_EQ(gPpu->vblank, 0);
    cpuBusWrite(0x4018, 0x1E);            // $2001
    EXPECT_EQ(gPpu->mask, 0x1E);

    // $401F is the bus-latch-only index 8.
    uint8_t ctrl = gPpu->ctrl, mask = gPpu->mask, oamAddr = gPpu->oamAddr;
    uint16_t t = gPpu->t, v = gPpu->v;
    // The registers were saved first, so these checks show that a write to index 8 changes
    // busLatch and nothing else.
    cpuBusWrite(0x401F, 0x5A);
    EXPECT_EQ(gPpu->busLatch, 0x5A);
    EXPECT_EQ(gPpu->ctrl, ctrl);
    EXPECT_EQ(gPpu->mask, mask);
    EXPECT_EQ(gPpu->oamAddr, oamAddr);
    EXPECT_EQ(gPpu->t, t);
    EXPECT_EQ(gPpu->v, v);
    // Reading index 8 is exercised without any check on its result.
    cpuBusRead(0x401F);
}

TEST_F(busTest, padPortsReadOnlyBitZero) {
    gInput = new input();
    gInput->bindings[0].pressed = 1;
    // Writing 1 then 0 to $4016 latches the pad state. With pressed set to 1 on the first binding,
    // the first read returns 1 and the next seven return 0. $4017 reads 0 here.
    cpuBusWrite(0x4016, 1);
    cpuBusWrite(0x4016, 0);
    EXPECT_EQ(cpuBusRead(0x4016), 1);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(cpuBusRead(0x4016), 0);
    EXPECT_EQ(cpuBusRead(0x4017), 0);
}

TEST_F(busTest, oamDmaWrapsOamAddrAndCostsCycles) {
    // The source page $0200 is filled with i ^ 0x5C, so most bytes differ from their own index and
    // a copy from the wrong place would be caught.
    for (int i = 0; i < 256; ++i) gSysMemory->ram[0x200 + i] = static_cast<uint8_t>(i ^ 0x5C);
    gPpu = new ppu();
    gCpu = new cpu();
    struct row {
        uint8_t oddCycle;
        uint32_t cost;
    };
    // The DMA costs 513 cycles on an even CPU cycle and 514 on an odd one. Starting from 100, both
    // cycle counters must end at 613 or 614, and dmaStall must be raised.
    for (const row& r : {row{0, 513}, row{1, 514}}) {
        SCOPED_TRACE(testing::Message() << "odd " << int(r.oddCycle));
        gPpu->oamAddr = 4;
        gCpu->oddCycle = r.oddCycle;
        gCpu->cyclesAfter = 100;
        gCpu->dmaStall = 0;
        cpuBusWrite(0x4014, 0x02);
        // The copy starts at oamAddr 4 and wraps around. Source bytes 0 to 251 fill OAM 4 to 255,
        // bytes 252 to 255 ($02FC to $02FF) fill OAM 0 to 3, and oamAddr ends back at 4.
        for (int i = 0; i < 252; ++i) ASSERT_EQ(gSysMemory->oam[4 + i], gSysMemory->ram[0x200 + i]) << i;
        for (int i = 0; i < 4; ++i) ASSERT_EQ(gSysMemory->oam[i], gSysMemory->ram[0x2FC + i]) << i;
        EXPECT_EQ(gPpu->oamAddr, 4);
        EXPECT_EQ(gCpu->dmaStall, 1);
        EXPECT_EQ(gCpu->cyclesAfter, 100 + r.cost);
        EXPECT_EQ(gCpu->cycles, 100 + r.cost);
    }
}

TEST_F(busTest, oamDmaReadsThroughTheMapper) {
    ASSERT_TRUE(loadImage(inesBuilder(2, 1)));
    gPpu = new ppu();
    // Page $C4 lies in PRG ROM, so DMA reads come from the mapper. With two 16 KiB banks, $C400 is
    // offset 0x4400, and the 256 bytes run to 0x44FF.
    oamDma(0xC4);
    EXPECT_EQ(gSysMemory->oam[0], inesTag(0x4400));
    EXPECT_EQ(gSysMemory->oam[1], inesTag(0x4401));
    EXPECT_EQ(gSysMemory->oam[255], inesTag(0x44FF));
    EXPECT_EQ(gMapper->lastPrgOffset, -1);  // DMA reads never carry the data-read flag
}

TEST_F(busTest, nametableMirroring) {
    struct row {
        const char* name;
        uint8_t map[4];
        // Which of $2000, $2400, $2800, $2C00 share a table with $2000.
        bool sharesWith2000[4];
    };
    // Each map is copied straight into nametableMap. The sharesWith2000 column, not the order of
    // the map entries, gives which of the four quadrants show the bytes written through $2000. In
    // the last row the low two bits are 0, 1, 2 and 3 (4 & 3, 0xFD & 3, 6 & 3, 0xFF & 3), so it
    // behaves like four screens.
    const row rows[] = {
        {"vertical", {0, 0, 1, 1}, {true, false, true, false}},
        {"horizontal", {0, 1, 0, 1}, {true, true, false, false}},
        {"one screen A", {0, 0, 0, 0}, {true, true, true, true}},
        {"one screen B", {1, 1, 1, 1}, {true, true, true, true}},
        {"four screens", {0, 1, 2, 3}, {true, false, false, false}},
        {"masked values", {4, 0xFD, 6, 0xFF}, {true, false, false, false}},
    };
    const uint16_t bases[4] = {0x2000, 0x2400, 0x2800, 0x2C00};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Clearing both arrays first means any nonzero read can only come from this row's two
        // writes.
        std::memset(gSysMemory->nametableTiles, 0, sizeof gSysMemory->nametableTiles);
        std::memset(gSysMemory->attributeTables, 0, sizeof gSysMemory->attributeTables);
        std::memcpy(gSysMemory->nametableMap, r.map, 4);
        // $2005 is tile byte 5 of the first quadrant. $23C7 is attribute byte 0x3C7 - 0x3C0 = 7,
        // which is kept in attributeTables rather than among the tiles.
        ppuBusWrite(0x2005, 0x11);
        ppuBusWrite(0x23C7, 0x22);  // attribute byte 7
        EXPECT_EQ(gSysMemory->nametableTiles[r.map[0] & 3][5], 0x11);
        EXPECT_EQ(gSysMemory->attributeTables[r.map[0] & 3][7], 0x22);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << std::hex << bases[i]);
            EXPECT_EQ(ppuBusRead(static_cast<uint16_t>(bases[i] + 5)), r.sharesWith2000[i] ? 0x11 : 0);
            EXPECT_EQ(ppuBusRead(static_cast<uint16_t>(bases[i] + 0x3C7)), r.sharesWith2000[i] ? 0x22 : 0);
            // $3000-$3EFF mirror $2000-$2EFF.
            EXPECT_EQ(ppuBusRead(static_cast<uint16_t>(bases[i] + 0x1005)), r.sharesWith2000[i] ? 0x11 : 0);
        }
    }
}

TEST_F(busTest, attributePaletteUsesMaskedMap) {
    ASSERT_TRUE(loadImage(inesBuilder(1, 1)));
    // 0xFE & 3 = 2, so the first quadrant uses table 2. This shows attributePalette masks the map
    // entry.
    uint8_t map[4] = {0xFE, 1, 2, 3};
    std::memcpy(gSysMemory->nametableMap, map, 4);
    // Coarse X 6, Y 10: byte (8 << 1) | 1 = 17, X bit 1 set, Y bit 1 set: top two bits.
    gSysMemory->attributeTables[2][17] = 0x80;
    EXPECT_EQ(gMapper->attributePalette(0, 0, 6, 10), 2);
    gSysMemory->attributeTables[2][17] = 0x04;
    // Coarse Y 8 uses the same byte 17 as Y 10, but with Y bit 1 clear, so bits 2 and 3 are
    // selected: 0x04 >> 2 = 1.
    EXPECT_EQ(gMapper->attributePalette(0, 0, 6, 8), 1);
}

TEST_F(busTest, paletteWritesAndMirrors) {
    struct row {
        uint16_t address;
        std::vector<int> entries;  // entries the write sets
        bool setsBackground;
    };
    // A write to entry 0 of any group of four sets both the background half and the sprite half;
    // for example, $3F04 sets entries 0x04 and 0x14. Only entry 0 and its mirrors also set
    // backgroundColour. Addresses above $3F1F fold down by & 0x1F: $3F24 becomes 4, $3FF0 becomes
    // 0x10 and $3F3F becomes 0x1F.
    const row rows[] = {
        {0x3F00, {0x00, 0x10}, true},  {0x3F10, {0x00, 0x10}, true},  {0x3F04, {0x04, 0x14}, false},
        {0x3F1C, {0x0C, 0x1C}, false}, {0x3F24, {0x04, 0x14}, false}, {0x3F01, {0x01}, false},
        {0x3F11, {0x11}, false},       {0x3FF0, {0x00, 0x10}, true},  {0x3F3F, {0x1F}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.address);
        std::memset(gSysMemory->paletteRam, 0, 32);
        gSysMemory->backgroundColour = 0;
        ppuBusWrite(r.address, 0x2A);
        for (int i = 0; i < 32; ++i) {
            bool set = std::find(r.entries.begin(), r.entries.end(), i) != r.entries.end();
            EXPECT_EQ(gSysMemory->paletteRam[i], set ? 0x2A : 0) << "entry " << i;
        }
        EXPECT_EQ(gSysMemory->backgroundColour, r.setsBackground ? 0x2A : 0);
    }
    // Reads are not redirected.
    gSysMemory->paletteRam[0x00] = 1;
    gSysMemory->paletteRam[0x10] = 2;
    // Reads of $3F10 and its mirror $3F30 return entry 0x10 itself (2), not entry 0. An address
    // past $3FFF, such as $4000, reads 0.
    EXPECT_EQ(ppuBusRead(0x3F10), 2);
    EXPECT_EQ(ppuBusRead(0x3F30), 2);
    EXPECT_EQ(ppuBusRead(0x3F00), 1);
    EXPECT_EQ(ppuBusRead(0x4000), 0);
}

}  // namespace
