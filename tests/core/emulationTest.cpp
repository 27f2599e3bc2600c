#include <gtest/gtest.h>

#include <initializer_list>

#include "core/apu.h"
#include "core/cpu.h"
#include "core/emulation.h"
#include "core/mappers/mapper0.h"
#include "core/ppu.h"
#include "tests/support/inesBuilder.h"

namespace {

// Mapper 0 that remembers what the frame end told it and the last catch-up target.
class recordingMapper : public mapper0 {
public:
    uint32_t removed = 0xFFFFFFFF;
    uint32_t clockedTo = 0;
    recordingMapper() { clockedByCpu = true; }
    void frameEnd(uint32_t cyclesRemoved) override { removed = cyclesRemoved; }
    void cpuClock(uint32_t cycles) override { clockedTo = cycles; }
};

class emulationPass : public coreFixture {
protected:
    // A 16 KB program at $8000 (mirrored at $C000); NMI at $9000, IRQ at $A000.
    void load(std::initializer_list<uint8_t> program) {
        inesBuilder image(1, 1);
        std::fill(image.prg.begin(), image.prg.end(), 0xEA);  // NOP everywhere
        std::copy(program.begin(), program.end(), image.prg.begin());
        const uint8_t vectors[6] = {0x00, 0x90, 0x00, 0x80, 0x00, 0xA0};
        std::copy(vectors, vectors + 6, image.prg.begin() + 0x3FFA);
        ASSERT_TRUE(loadImage(image));
        delete gMapper;
        gMapper = probe = new recordingMapper();
        createGameObjects();
        resetGameObjects();
    }
    void TearDown() override {
        if (gCpu) destroyGameObjects();
        coreFixture::TearDown();
    }
    recordingMapper* probe = nullptr;
};

TEST_F(emulationPass, gameObjectsAreMadeResetAndDestroyed) {
    inesBuilder image(1, 1);
    image.prg[0x3FFC] = 0x34;
    image.prg[0x3FFD] = 0x92;
    ASSERT_TRUE(loadImage(image));
    createGameObjects();
    ASSERT_TRUE(gCpu && gPpu && gApu);
    gPpu->spriteOverflow = gPpu->sprite0Hit = 1;
    gPpu->oamAddr = 9;
    gApu->cycles = 77;
    resetGameObjects();
    EXPECT_EQ(gCpu->pc, 0x9234);
    EXPECT_EQ(gPpu->scanline, 241);
    EXPECT_EQ(gPpu->spriteOverflow, 0);
    EXPECT_EQ(gPpu->sprite0Hit, 0);
    EXPECT_EQ(gPpu->oamAddr, 0);
    EXPECT_EQ(gApu->cycles, 0u);
    destroyGameObjects();
    EXPECT_TRUE(!gCpu && !gPpu && !gApu);
}

TEST_F(emulationPass, everyUnitCatchesUpToTheBaseCyclesBeforeTheHandler) {
    load({0xAD, 0x02, 0x20, 0xEA});  // LDA $2002 (4 base cycles), NOP
    gPpu->dotCounter = 0;
    cpuStep();
    EXPECT_EQ(gPpu->dotCounter, 12u);
    EXPECT_EQ(gApu->cycles, 4u);
    EXPECT_EQ(probe->clockedTo, 4u);
    EXPECT_EQ(gCpu->cycles, 4u);
    EXPECT_EQ(gCpu->pc, 0x8003);
    // The NOP touches nothing the PPU uses: the PPU waits until something looks.
    cpuStep();
    EXPECT_EQ(gCpu->cycles, 6u);
    EXPECT_EQ(gPpu->dotCounter, 12u);
    gPpu->sync();
    EXPECT_EQ(gPpu->dotCounter, 18u);
}

TEST_F(emulationPass, prgRamWritesLeaveThePpuBehindAndCartridgeRegisterWritesDoNot) {
    load({0x8D, 0x00, 0x60, 0x8D, 0x00, 0x80, 0x8D, 0x00, 0x00});  // STA $6000, STA $8000, STA $0000
    cpuStep();
    EXPECT_EQ(gPpu->dotCounter, 0u);
    cpuStep();
    EXPECT_EQ(gPpu->dotCounter, 24u);
    cpuStep();
    EXPECT_EQ(gPpu->dotCounter, 24u);
}

// The PPU runs up to the CPU only for what it fetches, shows or reports: its registers
// and their $4018-$401F indexes, sprite memory's DMA and the bank registers. The pads
// and the sound unit's registers leave it behind; the APU runs for its own registers.
TEST_F(emulationPass, onlyAccessesThePpuCanSeeSyncIt) {
    struct row {
        const char* name;
        uint8_t opcode;  // LDA or STA absolute (4 base cycles)
        uint16_t address;
        bool ppuSynced, apuSynced;
    };
    constexpr uint8_t lda = 0xAD, sta = 0x8D;
    const row rows[] = {
        {"read $4000", lda, 0x4000, false, false},      {"read $4014", lda, 0x4014, false, false},
        {"read $4015", lda, 0x4015, false, true},       {"read pad 1", lda, 0x4016, false, false},
        {"read pad 2", lda, 0x4017, false, false},      {"read $4019 ($2002)", lda, 0x4019, true, false},
        {"read $401E ($2007)", lda, 0x401E, true, false}, {"read $401F", lda, 0x401F, true, false},
        {"write $4000", sta, 0x4000, false, true},      {"write $4003", sta, 0x4003, false, true},
        {"write $4008", sta, 0x4008, false, true},      {"write $400F", sta, 0x400F, false, true},
        {"write $4010", sta, 0x4010, false, true},      {"write $4013", sta, 0x4013, false, true},
        {"write $4015", sta, 0x4015, false, true},      {"write pad strobe", sta, 0x4016, false, false},
        {"write $4017", sta, 0x4017, false, true},      {"write $4014 (OAM DMA)", sta, 0x4014, true, false},
        {"write $4018 ($2001)", sta, 0x4018, true, false}, {"write $401F", sta, 0x401F, true, false},
        {"write $2001", sta, 0x2001, true, false},      {"write $6000", sta, 0x6000, false, false},
        {"write $8000", sta, 0x8000, true, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        load({0xEA, r.opcode, static_cast<uint8_t>(r.address), static_cast<uint8_t>(r.address >> 8)});
        cpuStep();  // NOP: the APU runs past its first event, the PPU stays at 0
        ASSERT_EQ(gPpu->dotCounter, 0u);
        ASSERT_EQ(gApu->cycles, 2u);
        cpuStep();  // the access, with a target of 6 cycles
        EXPECT_EQ(gPpu->dotCounter, r.ppuSynced ? 18u : 0u);
        EXPECT_EQ(gApu->cycles, r.apuSynced ? 6u : 2u);
        destroyGameObjects();
    }
}

TEST_F(emulationPass, thePpuTargetIsTruncated) {
    load({0xEA, 0xEA, 0xEA});
    cpuStep(2.75f);  // 2 cycles: 5.5 dots
    gPpu->sync();
    EXPECT_EQ(gPpu->dotCounter, 5u);
    cpuStep(2.75f);  // 4 cycles: 11 dots
    gPpu->sync();
    EXPECT_EQ(gPpu->dotCounter, 11u);
}

// The catch-up target is exact for the counts a frame reaches, and the conversion is
// defined for every count (UndefinedBehaviorSanitizer would stop the largest ones).
TEST(catchUpTarget, isExactOverAFrameAndDefinedForEveryCount) {
    struct row {
        uint32_t cycles;
        float dotsPerCpuCycle;
        uint32_t target;
    };
    const row rows[] = {
        {2, 2.75f, 5},
        {29781, 3.0f, 89343},
        {1u << 22, 3.0f, 3u << 22},
        {UINT32_MAX, 3.0f, 0},  // 3 x 2^32 as a float: held by the conversion, wrapped by the target
    };
    for (const row& r : rows) EXPECT_EQ(catchUpTarget(r.cycles, r.dotsPerCpuCycle), r.target) << r.cycles;
}

TEST_F(emulationPass, aDmaStallPassRunsNoInstructionButLetsEveryoneCatchUp) {
    load({0xA9, 0x02, 0x8D, 0x14, 0x40, 0xEA});  // LDA #$02, STA $4014, NOP
    cpuStep();
    cpuStep();
    const uint32_t afterStore = 2 + 513 + 4;
    EXPECT_EQ(gCpu->cycles, afterStore);
    EXPECT_EQ(gCpu->dmaStall, 1);
    EXPECT_EQ(gCpu->pc, 0x8005);
    EXPECT_LT(gPpu->dotCounter, 3 * afterStore);
    cpuStep();
    EXPECT_EQ(gCpu->dmaStall, 0);
    EXPECT_EQ(gCpu->pc, 0x8005);
    EXPECT_EQ(gCpu->cycles, afterStore);
    gPpu->sync();
    gApu->sync();
    EXPECT_EQ(gPpu->dotCounter, 3 * afterStore);
    EXPECT_EQ(gApu->cycles, afterStore);
    cpuStep();
    EXPECT_EQ(gCpu->pc, 0x8006);
}

TEST_F(emulationPass, aPendingNmiIsTakenAfterTheInstruction) {
    load({0xEA, 0xEA});
    gPpu->nmiPending = 1;
    cpuStep();
    EXPECT_EQ(gPpu->nmiPending, 0);
    EXPECT_EQ(gCpu->pc, 0x9000);
    EXPECT_EQ(gCpu->cycles, 2u + 7u);
}

TEST_F(emulationPass, theIrqStepTakesARaisedLineUnlessMasked) {
    load({0x58, 0xEA, 0xEA});  // CLI
    gCpu->irqLine = 1;
    irqStep();  // the I flag is still set from reset
    EXPECT_EQ(gCpu->irqLine, 0);
    EXPECT_EQ(gCpu->pc, 0x8000);
    cpuStep();
    gCpu->irqLine = 1;
    irqStep();
    EXPECT_EQ(gCpu->pc, 0xA000);
    EXPECT_EQ(gCpu->irqLine, 0);
}

TEST_F(emulationPass, frameEndRemovesWhole341CycleUnitsThatEveryCounterHasPassed) {
    load({0xEA});
    struct row {
        uint32_t cpu, apu, dots;
        uint32_t removed;
    };
    const row rows[] = {
        {30000, 30000, 90000, 29667},
        {30000, 29999, 90010, 29667},
        {682, 682, 2045, 341},    // dots / 3 = 681: one unit only
        {340, 340, 1020, 0},
        {100, 50000, 300000, 0},  // a counter behind the others is never pushed below zero
        {1023, 1030, 3069, 1023},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.cpu);
        gCpu->cycles = r.cpu;
        gApu->cycles = gApu->pendingTarget = r.apu;  // nothing owed
        gPpu->dotCounter = r.dots;
        gPpu->frameComplete = 1;
        EXPECT_EQ(frameEnd(), r.removed);
        EXPECT_EQ(probe->removed, r.removed);
        EXPECT_EQ(gPpu->frameComplete, 0);
        EXPECT_EQ(gCpu->cycles, r.cpu - r.removed);
        EXPECT_EQ(gApu->cycles, r.apu - r.removed);
        EXPECT_EQ(gPpu->dotCounter, r.dots - 3 * r.removed);
    }
}

TEST_F(emulationPass, framesRunInStepAcrossFrameEnds) {
    load({0x4C, 0x00, 0x80});  // JMP $8000
    int frames = 0;
    while (frames < 5) {
        cpuStep();
        if (gPpu->frameComplete) {
            frameEnd();
            ++frames;
            // The PPU runs at most one instruction ahead of three dots per cycle.
            EXPECT_LE(gPpu->dotCounter, 3 * gCpu->cycles);
            EXPECT_GT(gPpu->dotCounter + 3 * 7, 3 * gCpu->cycles);
            EXPECT_EQ(gApu->cycles, gCpu->cycles);
            EXPECT_LT(gCpu->cycles, 341u * 100);
        }
        irqStep();
    }
}

}  // namespace
