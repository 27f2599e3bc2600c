/*
 * Checks the CPU-visible side of the PPU: the reset state, the $2002 status read, mirrored
 * register addresses, control and mask decoding, the t/v/fine X write pairs, buffered $2007 access
 * and its blocking during rendering, and OAM data access. One test also reads the APU status
 * through the same bus. Tests mix cpuBusRead/cpuBusWrite with direct readRegister/writeRegister
 * calls, and set PPU fields by hand to reach states quickly.
 */
#include <gtest/gtest.h>

#include "core/apu.h"
#include "tests/core/ppuTestBench.h"

namespace {

using ppuRegisters = ppuFixture;

// Other values are written first so each expectation shows reset restored it. writeToggle 1 is the
// state that accepts the first write of a pair.
TEST_F(ppuRegisters, resetGivesThePowerOnStateAndAnEmptySecondaryOam) {
    std::memset(gSysMemory->secondaryOam, 0x12, 32);
    p->writeRegister(0, 0xFF);
    p->writeRegister(1, 0xFF);
    p->writeRegister(6, 0x21);
    p->reset();
    EXPECT_EQ(p->scanline, 241);
    EXPECT_EQ(p->dot, 0);
    EXPECT_EQ(p->writeToggle, 1);
    EXPECT_EQ(p->ctrl, 0);
    EXPECT_EQ(p->addressIncrement, 1);
    EXPECT_EQ(p->spriteHeight, 8);
    EXPECT_EQ(p->renderingOn, 0);
    EXPECT_EQ(p->t, 0);
    EXPECT_EQ(p->v, 0);
    for (uint8_t b : gSysMemory->secondaryOam) EXPECT_EQ(b, 0xFF);
}

TEST_F(ppuRegisters, statusReadComposesTheLatchAndFlagsAndClearsVblankOnly) {
    cpuBusWrite(0x2003, 0x35);  // the latch comes from any register write
    p->spriteOverflow = 1;
    p->sprite0Hit = 1;
    p->vblank = p->vblankPrev = 1;
    p->writeToggle = 0;
    // 0xF5 = vblank 0x80 | hit 0x40 | overflow 0x20 | the latch's low five bits, 0x15.
    EXPECT_EQ(cpuBusRead(0x2002), 0xF5);
    EXPECT_EQ(p->vblank, 0);
    // The same read also restarts the write pair.
    EXPECT_EQ(p->writeToggle, 1);
    EXPECT_EQ(p->busLatch, 0x35);
    // No dot has run, so bit 7 still comes from the previous dot.
    EXPECT_EQ(cpuBusRead(0x2002), 0xF5);
    p->stepDot();
    // After a dot, vblankPrev follows the cleared vblank, so bit 7 drops and the read gives 0x75.
    EXPECT_EQ(cpuBusRead(0x2002), 0x75);
    // A write to the status register still refreshes the latch, which supplies the low bits.
    cpuBusWrite(0x2002, 0x0A);
    EXPECT_EQ(cpuBusRead(0x2002) & 0x1F, 0x0A);
}

// Each mirror is compared with a direct write of its register index on a copy of the reset PPU.
// $2000–$3FFF repeat every 8 bytes, and in this bus map $4018–$401E reach indexes 1–7.
TEST_F(ppuRegisters, mirrorsReachTheSameRegisters) {
    struct row {
        uint16_t address;
        uint8_t index;
    };
    const row rows[] = {{0x2008, 0}, {0x3FF9, 1}, {0x2FFA, 2}, {0x3FFF, 7}, {0x4018, 1}, {0x4019, 2},
                        {0x401A, 3}, {0x401B, 4}, {0x401C, 5}, {0x401D, 6}, {0x401E, 7}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.address);
        p->reset();
        ppu direct = *p;
        cpuBusWrite(r.address, 0x9C);
        direct.writeRegister(r.index, 0x9C);
        EXPECT_EQ(p->ctrl, direct.ctrl);
        EXPECT_EQ(p->mask, direct.mask);
        EXPECT_EQ(p->oamAddr, direct.oamAddr);
        EXPECT_EQ(p->t, direct.t);
        EXPECT_EQ(p->v, direct.v);
        EXPECT_EQ(p->writeToggle, direct.writeToggle);
    }
    // $401F stores the latch and nothing else; reads of it give 0.
    p->reset();
    cpuBusWrite(0x401F, 0xAB);
    EXPECT_EQ(p->busLatch, 0xAB);
    EXPECT_EQ(p->ctrl, 0);
    EXPECT_EQ(cpuBusRead(0x401F), 0);
    // $4019 reaches register 2, so reading it clears vblank just as $2002 does.
    p->vblank = p->vblankPrev = 1;
    EXPECT_EQ(cpuBusRead(0x4019) & 0x80, 0x80);
    EXPECT_EQ(p->vblank, 0);
}

TEST_F(ppuRegisters, writeOnlyRegistersReadZero) {
    // The write-only registers and their mirrors read 0, not the latch.
    p->writeRegister(3, 0xFF);
    for (uint16_t address : {0x2000, 0x2001, 0x2003, 0x2005, 0x2006, 0x2009, 0x3FFE, 0x4018, 0x401A, 0x401C})
        EXPECT_EQ(cpuBusRead(address), 0) << address;
}

// 0xBE sets nametable 2 (also copied into bits 10–11 of t), increment 32, both pattern bases at
// $1000, 8×16 sprites and NMI. 0xA9 sets greyscale, background and red and blue emphasis.
// renderingOn follows background or sprites, so 0x06, which has only the left-column bits, turns
// it off.
TEST_F(ppuRegisters, controlAndMaskDecodeTheirBits) {
    cpuBusWrite(0x2000, 0xBE);
    EXPECT_EQ(p->baseNametable, 2);
    EXPECT_EQ(p->t & 0x0C00, 0x0800);
    EXPECT_EQ(p->addressIncrement, 32);
    EXPECT_EQ(p->spritePatternBase, 0x1000);
    EXPECT_EQ(p->bgPatternBase, 0x1000);
    EXPECT_EQ(p->tallSprites, 1);
    EXPECT_EQ(p->spriteHeight, 16);
    EXPECT_EQ(p->nmiEnable, 1);
    cpuBusWrite(0x2001, 0xA9);
    EXPECT_EQ(p->greyscale, 1);
    EXPECT_EQ(p->bgLeft, 0);
    EXPECT_EQ(p->spritesLeft, 0);
    EXPECT_EQ(p->bgOn, 1);
    EXPECT_EQ(p->spritesOn, 0);
    EXPECT_EQ(p->emphasisRed, 1);
    EXPECT_EQ(p->emphasisGreen, 0);
    EXPECT_EQ(p->emphasisBlue, 1);
    EXPECT_EQ(p->renderingOn, 1);
    cpuBusWrite(0x2001, 0x10);
    EXPECT_EQ(p->renderingOn, 1);
    cpuBusWrite(0x2001, 0x06);
    EXPECT_EQ(p->renderingOn, 0);
}

TEST_F(ppuRegisters, scrollAndAddressPairsFillTAndV) {
    // 0x7D gives coarse X 15 and fine X 5; the second write, 0x5E, gives coarse Y 11 and fine Y 6.
    cpuBusWrite(0x2005, 0x7D);
    cpuBusWrite(0x2005, 0x5E);
    EXPECT_EQ(p->fineX, 5);
    EXPECT_EQ(p->t & 0x1F, 15);
    EXPECT_EQ((p->t >> 5) & 0x1F, 11);
    EXPECT_EQ(p->t >> 12, 6);
    EXPECT_EQ(p->writeToggle, 1);

    // The first write keeps six bits, so 0xFF puts 0x3F in the high byte of t. The second write
    // copies t into v, and the 3 in 0x3F00 becomes fine Y.
    cpuBusWrite(0x2006, 0xFF);
    EXPECT_EQ(p->v, 0);  // the first write reaches only t
    cpuBusWrite(0x2006, 0x00);
    EXPECT_EQ(p->t, 0x3F00);
    EXPECT_EQ(p->v, 0x3F00);
    EXPECT_EQ(p->fineY, 3);

    // A $2002 read restarts a pair half-way through.
    cpuBusWrite(0x2006, 0x21);
    cpuBusRead(0x2002);
    cpuBusWrite(0x2006, 0x23);
    cpuBusWrite(0x2006, 0x45);
    EXPECT_EQ(p->v, 0x2345);
}

// Reads below the palette return the previous buffer, refill it from v, then step v by 1. A
// palette read returns its byte at once and refills the buffer from the byte beneath it: 0x3F05 −
// 0x1000 = 0x2F05.
TEST_F(ppuRegisters, dataReadsAreBufferedExceptPalette) {
    ppuBusWrite(0x2105, 0x11);
    ppuBusWrite(0x2106, 0x22);
    ppuBusWrite(0x2F05, 0x5F);
    ppuBusWrite(0x3F05, 0x2A);
    cpuBusWrite(0x2006, 0x21);
    cpuBusWrite(0x2006, 0x05);
    cpuBusRead(0x2007);  // fills the buffer
    EXPECT_EQ(cpuBusRead(0x2007), 0x11);
    EXPECT_EQ(p->v, 0x2107);
    EXPECT_EQ(p->readBuffer, 0x22);

    cpuBusWrite(0x2006, 0x3F);
    cpuBusWrite(0x2006, 0x05);
    EXPECT_EQ(cpuBusRead(0x2007), 0x2A);
    EXPECT_EQ(p->readBuffer, 0x5F);

    // Increment 32; and writes go where reads read.
    cpuBusWrite(0x2000, 0x04);
    cpuBusWrite(0x2006, 0x20);
    cpuBusWrite(0x2006, 0x40);
    cpuBusWrite(0x2007, 0x77);
    EXPECT_EQ(p->v, 0x2060);
    EXPECT_EQ(ppuBusRead(0x2040), 0x77);
}

// v is cut to 14 bits on access, so 0x4F00 then + 1 gives 0x0F01 and 0x5000 then + 1 gives 0x1001;
// fineY follows bit 12 of v.
TEST_F(ppuRegisters, addressesAboveTheBusReadZeroAndWrapBack) {
    p->v = 0x4F00;
    p->readBuffer = 0x99;
    EXPECT_EQ(p->readRegister(7), 0);
    EXPECT_EQ(p->readBuffer, 0);
    EXPECT_EQ(p->v, 0x0F01);
    p->v = 0x5000;
    p->writeRegister(7, 0x33);
    EXPECT_EQ(p->v, 0x1001);
    EXPECT_EQ(p->fineY, 1);
}

// Access is blocked on visible lines at dots 0–255 while rendering is on. A blocked read still
// advances v but returns 0 and keeps the buffer. A blocked write neither stores nor advances.
TEST_F(ppuRegisters, dataAccessIsBlockedWhileRenderingFetches) {
    struct row {
        uint16_t line, dot;
        bool renderingOn, blocked;
    };
    const row rows[] = {{0, 0, true, true},   {100, 255, true, true}, {100, 256, true, false},
                        {239, 340, true, false}, {261, 10, true, false}, {100, 10, false, false},
                        {240, 0, true, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.line << "/" << r.dot);
        p->scanline = r.line;
        p->dot = r.dot;
        p->renderingOn = r.renderingOn;
        ppuBusWrite(0x2200, 0x10);
        ppuBusWrite(0x2201, 0x20);
        p->v = 0x2200;
        p->readBuffer = 0x44;
        const uint8_t read = p->readRegister(7);
        EXPECT_EQ(p->v, 0x2201);  // a read always advances
        EXPECT_EQ(read, r.blocked ? 0 : 0x44);
        EXPECT_EQ(p->readBuffer, r.blocked ? 0x44 : 0x10);
        p->writeRegister(7, 0x99);
        EXPECT_EQ(p->v, r.blocked ? 0x2201 : 0x2202);
        EXPECT_EQ(ppuBusRead(0x2201), r.blocked ? 0x20 : 0x99);
    }
}

TEST_F(ppuRegisters, oamDataWritesAdvanceAndReadsFollowTheEvaluation) {
    // Register 4 writes store at oamAddr and step it, wrapping 0xFF to 0; reads never step it.
    p->writeRegister(3, 0xFF);
    p->writeRegister(4, 0x12);
    EXPECT_EQ(gSysMemory->oam[0xFF], 0x12);
    EXPECT_EQ(p->oamAddr, 0);
    p->writeRegister(4, 0x34);
    EXPECT_EQ(p->oamAddr, 1);

    p->oamAddr = 0;
    p->oamLatch = 0x77;
    struct row {
        uint16_t line;
        bool renderingOn;
        uint8_t expected;
    };
    // With rendering off nothing drives the latch, so the OAM byte itself is read.
    const row rows[] = {{10, true, 0x77}, {10, false, 0x34}, {240, true, 0x34}, {261, true, 0x34}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        p->scanline = r.line;
        p->renderingOn = r.renderingOn;
        EXPECT_EQ(cpuBusRead(0x2004), r.expected);
        EXPECT_EQ(p->oamAddr, 0);
    }
}

// Bit 0 shows the first channel active once it is enabled and started by the $4003 write. Bit 6 is
// the frame IRQ flag, which a read clears. gApu is created and deleted here so that other tests
// run without one.
TEST_F(ppuRegisters, apuStatusIsReadThroughTheBus) {
    gApu = new apu();
    gApu->reset();
    EXPECT_EQ(cpuBusRead(0x4015) & 0x01, 0);
    cpuBusWrite(0x4015, 0x01);
    cpuBusWrite(0x4003, 0x08);
    EXPECT_EQ(cpuBusRead(0x4015) & 0x01, 0x01);
    gApu->frameIrqFlag = 1;
    EXPECT_EQ(cpuBusRead(0x4015) & 0x40, 0x40);
    EXPECT_EQ(cpuBusRead(0x4015) & 0x40, 0);  // the read cleared it
    delete gApu;
    gApu = nullptr;
}

}  // namespace
