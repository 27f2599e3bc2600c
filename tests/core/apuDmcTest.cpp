#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "core/apu.h"
#include "core/cartridge.h"
#include "core/cpu.h"
#include "core/globals.h"
#include "core/mapper.h"

namespace {

// Answers every CPU read with one byte and records the addresses asked for.
class sampleMapper : public mapper {
public:
    uint8_t value = 0;
    std::vector<uint16_t> reads;
    void cpuWrite(uint16_t, uint8_t) override {}
    uint8_t cpuRead(uint16_t address, bool dataRead) override {
        EXPECT_FALSE(dataRead);
        reads.push_back(address);
        return value;
    }
    void ppuWrite(uint16_t, uint8_t) override {}
    uint8_t ppuRead(uint16_t) override { return 0; }
    void fetchPattern(uint16_t, uint8_t, bool, uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) override {
        pattern = 0;
        tileId = 0;
        chrAddress = 0;
    }
};

class apuDmc : public ::testing::Test {
protected:
    cartridge cart;
    std::unique_ptr<sampleMapper> memory;
    std::unique_ptr<apu> unit = std::make_unique<apu>();

    void SetUp() override {
        gCartridge = &cart;
        memory = std::make_unique<sampleMapper>();
        gMapper = memory.get();
        unit->reset();
    }
    void TearDown() override {
        gMapper = nullptr;
        gCartridge = nullptr;
        gCpu = nullptr;
    }
    void write(uint16_t address, uint8_t value) { unit->writeRegister(address & 0x1F, value); }
    // Rate 15 expires every 27 DMC clocks, 54 CPU cycles.
    void runBits(int bits) { unit->run(unit->cycles + 54 * bits); }
};

TEST_F(apuDmc, oneByteSampleFetchesAtFirstExpiryAndRaisesIrq) {
    cpu processor;
    processor.flagI = 0;
    processor.irqLine = 0;
    gCpu = &processor;
    write(0x4010, 0x80);
    write(0x4012, 0x00);
    write(0x4013, 0x00);
    write(0x4015, 0x10);
    EXPECT_EQ(unit->readStatus() & 0x10, 0x10) << "a byte is waiting";
    // DMC clocks come on even cycles; the 214th is cycle 426.
    unit->run(426);
    EXPECT_TRUE(memory->reads.empty());
    EXPECT_EQ(unit->dmcIrqFlag, 0);
    unit->run(427);
    ASSERT_EQ(memory->reads, std::vector<uint16_t>{0xC000});
    EXPECT_EQ(unit->dmcIrqFlag, 1) << "set at the fetch of the last byte";
    EXPECT_EQ(processor.irqLine, 1);
    EXPECT_EQ(unit->readStatus() & 0x90, 0x80);
    EXPECT_EQ(unit->readStatus() & 0x80, 0x80) << "reading does not clear it";
    unit->run(20000);
    EXPECT_EQ(memory->reads.size(), 1u) << "no more bytes without loop";

    write(0x4015, 0x00);
    EXPECT_EQ(unit->dmcIrqFlag, 0) << "a $4015 write clears it";
    write(0x4015, 0x10);
    unit->run(unit->cycles + 1000);
    ASSERT_EQ(unit->dmcIrqFlag, 1);
    write(0x4010, 0x00);
    EXPECT_EQ(unit->dmcIrqFlag, 0) << "$4010 with bit 7 clear clears it";
}

TEST_F(apuDmc, addressWrapsFromFfffToEightThousand) {
    write(0x4010, 0x0F);
    write(0x4012, 0xFF);  // $FFC0
    write(0x4013, 0x04);  // 65 bytes
    write(0x4015, 0x10);
    runBits(8 * 66);
    std::vector<uint16_t> expected(64);
    std::iota(expected.begin(), expected.end(), uint16_t{0xFFC0});
    expected.push_back(0x8000);
    EXPECT_EQ(memory->reads, expected);
    EXPECT_EQ(unit->readStatus() & 0x10, 0);
}

TEST_F(apuDmc, loopRestartsTheSampleWithoutIrq) {
    write(0x4010, 0xCF);  // IRQ enabled, loop, rate 15
    write(0x4012, 0x01);
    write(0x4013, 0x00);
    write(0x4015, 0x10);
    runBits(8 * 3 + 1);
    EXPECT_EQ(memory->reads, (std::vector<uint16_t>{0xC040, 0xC040, 0xC040, 0xC040}));
    EXPECT_EQ(unit->dmcIrqFlag, 0);
    EXPECT_EQ(unit->readStatus() & 0x10, 0x10);
}

TEST_F(apuDmc, levelStepsByTwoWithinItsRange) {
    struct row {
        uint8_t startLevel;
        uint8_t sampleByte;
        int bits;
        uint8_t expected;
    } rows[] = {
        {64, 0xFF, 8, 80}, {64, 0x00, 8, 48}, {64, 0x0F, 8, 64},
        {125, 0xFF, 8, 127},  // 125 -> 127, then skipped at 126 or more
        {126, 0xFF, 8, 126}, {3, 0x00, 8, 1}, {2, 0x00, 8, 0},
        {1, 0x00, 8, 1},  // skipped at 1 or less
        {64, 0xFF, 40, 80},  // one byte only: the level freezes when it is used up
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << int(r.startLevel) << " byte " << int(r.sampleByte));
        SetUp();
        memory->value = r.sampleByte;
        write(0x4011, r.startLevel);
        write(0x4010, 0x0F);
        write(0x4015, 0x10);
        runBits(1);  // the first expiry fetches the byte
        ASSERT_EQ(unit->dmcLevel, r.startLevel);
        runBits(r.bits);
        EXPECT_EQ(unit->dmcLevel, r.expected);
    }
}

// A sample period holds 40 or 41 cycles, 20 or 21 DMC clocks: a level that stays is
// stored as itself in every sample, not as two values in turn (a whine at 13 kHz). The
// frame end, which takes an odd count of cycles off, changes nothing.
TEST_F(apuDmc, aSteadyLevelIsStoredAsItselfInEverySample) {
    struct row {
        const char* name;
        uint8_t level;
        bool playing;  // the DMC enabled, its timer running, its one-byte sample played out
    } rows[] = {{"idle at 100", 100, false}, {"idle at 1", 1, false},   {"idle at 64", 64, false},
                {"idle at 127", 127, false}, {"played out at 2", 2, true}, {"played out at 77", 77, true}};
    const int samples = 1000;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        unit = std::make_unique<apu>();
        SetUp();
        if (r.playing) {
            write(0x4010, 0x0F);
            write(0x4015, 0x10);
            runBits(20);  // the byte is played and the level is frozen
        }
        write(0x4011, r.level);
        unit->sync();
        const uint32_t before = unit->ringCount();
        const double cyclesPerSample = unit->output.cyclesPerSample;
        unit->run(unit->cycles + static_cast<uint32_t>(samples / 2 * cyclesPerSample));
        unit->removeCycles(341);
        unit->run(unit->cycles + static_cast<uint32_t>(samples / 2 * cyclesPerSample) + 2);
        ASSERT_GE(unit->ringCount(), before + samples);
        int others = 0, inOtherRings = 0;
        // The first sample after the write holds part of the period before it.
        for (uint32_t i = before + 1; i < unit->ringCount(); ++i) {
            others += unit->sampleRings[apuDmcRing][i] != r.level;
            for (int ring = 0; ring < apuDmcRing; ++ring) inOtherRings += unit->sampleRings[ring][i] != 0;
        }
        EXPECT_EQ(others, 0);
        EXPECT_EQ(inOtherRings, 0) << "only the DMC ring carries values";
    }
}

// A level that changes within a period is stored as its mean over the period's cycles.
TEST_F(apuDmc, aSampleHoldsTheMeanLevelOfItsCycles) {
    auto runToNextSample = [this] {
        const uint32_t count = unit->ringCount();
        while (unit->ringCount() == count) unit->run(unit->cycles + 1);
    };
    for (uint32_t at : {1u, 10u, 20u, 30u, 39u}) {
        SCOPED_TRACE(at);
        unit = std::make_unique<apu>();
        SetUp();
        runToNextSample();
        // Where a period starts, the clock holds no whole cycle yet.
        const uint32_t start = unit->cycles;
        unit->run(start + at);
        write(0x4011, 120);
        runToNextSample();
        const uint32_t held = unit->cycles - start;
        const double mean = 120.0 * (held - at) / held;
        EXPECT_NEAR(unit->sampleRings[apuDmcRing][unit->ringCount() - 1], mean, 0.5 + 1e-9);
    }
}

TEST_F(apuDmc, fullRingDropsNewSamples) {
    for (int i = 0; i < apuRingSize + 10; ++i) {
        unit->sampleAccumulators[apuDmcRing] = i % 100;
        unit->storeSample();
    }
    EXPECT_EQ(unit->ringCount(), static_cast<uint32_t>(apuRingSize));
    EXPECT_EQ(unit->sampleRings[apuDmcRing][0], 0) << "the oldest sample is kept";
    EXPECT_EQ(unit->sampleRings[apuDmcRing][apuRingSize - 1], (apuRingSize - 1) % 100);
    EXPECT_EQ(unit->sampleAccumulators[apuDmcRing], 0);
}

}  // namespace
