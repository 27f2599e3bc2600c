#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "core/apu.h"
#include "core/cartridge.h"
#include "core/cpu.h"
#include "core/globals.h"
#include "core/mapper.h"
#include "tests/support/soundAnalysis.h"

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

// The emulation stores a frame's samples at a time, 60.0988 times a second of its clock;
// a sound device takes 1,024 at a time, as often as its own clock says. The samples
// are a square of the DMC's level between 0 and 64, 50 samples a period (882 Hz).
uint8_t squareSample(uint32_t n) { return (n / 25) % 2 ? 64 : 0; }

struct deviceRun {
    std::vector<uint16_t> played;
    uint32_t largestWait = 0;  // samples stored and not yet played, once playing
    int holds = 0;             // buffers that began with the cushion run dry, once playing
};

deviceRun playThroughDevice(apu& unit, double deviceSpeed, int seconds) {
    deviceRun run;
    const double samplesPerFrame = 44100 / 60.0988;
    const double bufferTime = 1024 / deviceSpeed;  // in the emulation's samples
    uint32_t stored = 0;
    double nextFrame = samplesPerFrame, nextBuffer = bufferTime;
    std::vector<uint8_t> buffer(4096);
    while (run.played.size() < static_cast<size_t>(seconds) * 44100) {
        if (nextFrame <= nextBuffer) {
            for (; stored < static_cast<uint32_t>(nextFrame); ++stored) {
                unit.sampleAccumulators[apuDmcRing] = squareSample(stored);
                unit.storeSample();
            }
            mixFrameForDevice(unit);
            nextFrame += samplesPerFrame;
            continue;
        }
        const bool playing = run.played.size() > 44100 / 4;
        if (playing && unit.output.cushion.filling) ++run.holds;
        synthesiseForDevice(unit, buffer.data(), static_cast<int>(buffer.size()), false);
        for (size_t i = 0; i < buffer.size(); i += 4)
            run.played.push_back(static_cast<uint16_t>(buffer[i] | buffer[i + 1] << 8));
        nextBuffer += bufferTime;
        const mixCushion& c = unit.output.cushion;
        if (playing) run.largestWait = std::max(run.largestWait, unit.ringCount() + (c.written - c.read));
    }
    return run;
}

// The device plays one stored sample a frame, as the headless tools do, some 70 ms
// behind; a device whose clock drifts by half a percent keeps the square's pitch for
// seconds and is then followed at the emulation's pace: the square keeps its swing in
// every 20 ms, the cushion never runs dry, and the wait stays bounded.
TEST_F(apuDmc, aDevicePlaysTheSamplesAtThePaceTheyAreStored) {
    struct row {
        const char* name;
        double deviceSpeed;  // the device's samples per sample of the emulation's clock
    } rows[] = {{"in step", 1.0}, {"a device 0.5% fast", 1.005}, {"a device 0.5% slow", 0.995}};
    // The same square as the headless tools play it, one sample a frame, once the output
    // stage has settled.
    prepareApuOutput(*unit);
    std::vector<uint16_t> headless;
    for (uint32_t i = 0; i < 2 * 44100; ++i) {
        unit->sampleAccumulators[apuDmcRing] = squareSample(i);
        unit->storeSample();
        uint8_t frame[4];
        synthesise(*unit, frame, 4);
        if (i >= 44100) headless.push_back(static_cast<uint16_t>(frame[0] | frame[1] << 8));
    }
    const int headlessSwing = peakToPeak(headless, 0, headless.size());
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        unit = std::make_unique<apu>();
        SetUp();
        prepareApuOutput(*unit);
        const deviceRun run = playThroughDevice(*unit, r.deviceSpeed, 12);
        const std::vector<uint16_t>& s = run.played;
        EXPECT_NEAR(pitchOf(s, 44100 / 2, 2 * 44100), 882.0, 882.0 * 0.001) << "one sample a frame";
        // In the emulation's time.
        EXPECT_NEAR(pitchOf(s, 8 * 44100, s.size()) * r.deviceSpeed, 882.0, 882.0 * 0.002) << "followed";
        for (size_t at = 44100 / 2; at + 882 <= s.size(); at += 882) {
            const int swing = peakToPeak(s, at, 882);
            ASSERT_GE(swing, headlessSwing * 0.8) << "at " << at;
            ASSERT_LE(swing, headlessSwing * 1.2) << "at " << at;
        }
        EXPECT_EQ(run.holds, 0);
        EXPECT_LE(run.largestWait, mixCushion::target + 3072u) << "the wait stays bounded";
    }
}

// Before the cushion is full, and whenever it runs dry (the game paused, a stall), the
// device holds the level it last played; it plays again once it is full.
TEST_F(apuDmc, aDeviceHoldsTheLastLevelUntilTheCushionRefills) {
    prepareApuOutput(*unit);
    auto play = [this] {
        std::vector<uint8_t> buffer(4096);
        synthesiseForDevice(*unit, buffer.data(), static_cast<int>(buffer.size()), false);
        std::vector<int> values;
        for (size_t i = 0; i < buffer.size(); i += 4) values.push_back(buffer[i] | buffer[i + 1] << 8);
        return values;
    };
    auto allSilence = [](const std::vector<int>& v) {
        return std::all_of(v.begin(), v.end(), [](int x) { return x == 32768; });
    };
    // Stores count samples of a level, a frame's worth at a time, the device taking a
    // buffer after each frame; true when every buffer it took was silence.
    auto storeLevels = [&](uint32_t count, double level) {
        bool silent = true;
        while (count > 0) {
            const uint32_t frame = std::min(count, 735u);
            for (uint32_t i = 0; i < frame; ++i) {
                unit->sampleAccumulators[apuDmcRing] = level;
                unit->storeSample();
            }
            mixFrameForDevice(*unit);
            count -= frame;
            if (count > 0) silent = allSilence(play()) && silent;
        }
        return silent;
    };
    EXPECT_TRUE(storeLevels(mixCushion::target, 100)) << "not full yet: the level before, 0, held";
    EXPECT_EQ(play().front(), 32768 + 100 * 219) << "full: it plays";
    play();
    play();
    // Run dry and held at 100, which the output stage has taken off by now.
    EXPECT_TRUE(allSilence(play()));
    EXPECT_LT(unit->output.cushion.written - unit->output.cushion.read, 2u) << "run dry";
    EXPECT_TRUE(storeLevels(mixCushion::target, 30)) << "refilling";
    const std::vector<int> v = play();
    EXPECT_NEAR(*std::min_element(v.begin(), v.end()), 32768 - 70 * 219, 70 * 219 * 0.01) << "it plays the new level";
}

}  // namespace
