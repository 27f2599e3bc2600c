/*
 * Checks the APU frame sequencer cycle by cycle. The fixture makes the noise envelope's decay step
 * on each quarter frame and pulse 1's length drop on each half frame, so a change in either shows
 * that a clock ran. clocksUntil runs one cycle at a time and records those changes, and the tests
 * compare them with each mode's step cycles. Other tests check the frame interrupt flag through a
 * local cpu installed as gCpu, and the resume callback reached through gLinks. Both globals are
 * cleared before the test returns, because they point at locals.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/apu.h"
#include "core/coreLinks.h"
#include "core/cpu.h"
#include "core/globals.h"

namespace {

// One cycle's clocks. quarters is how far the noise decay fell and halves is how far pulse 1's
// length fell, so {7458, 1, 1} means both ran once on cycle 7458.
struct clockEvent {
    uint32_t cycle;  // the cycle on which the clocks ran
    int quarters;
    int halves;
    bool operator==(const clockEvent& o) const {
        return cycle == o.cycle && quarters == o.quarters && halves == o.halves;
    }
};

// Lets gtest print the events when a vector comparison fails.
std::ostream& operator<<(std::ostream& os, const clockEvent& e) {
    return os << "{" << e.cycle << ", q" << e.quarters << ", h" << e.halves << "}";
}

class apuSequencer : public ::testing::Test {
protected:
    std::unique_ptr<apu> unit = std::make_unique<apu>();
    void SetUp() override {
        // Every test, and every row that calls SetUp again, starts from a reset unit, so events
        // are counted from cycle 0.
        unit->reset();
        // Noise envelope with loop and period 1: its decay steps once per quarter frame.
        unit->writeRegister(0x15, 0x0F);
        unit->writeRegister(0x0C, 0x20);
        unit->writeRegister(0x0F, 0x08);
        unit->clockQuarterFrame();  // take the start flag
        // Pulse 1 without halt: its length drops once per half frame.
        unit->writeRegister(0x00, 0x00);
        unit->writeRegister(0x03, 0x08);
    }

    // Runs cycle by cycle and records where quarter and half frames were clocked.
    std::vector<clockEvent> clocksUntil(uint32_t endCycle) {
        std::vector<clockEvent> events;
        while (unit->cycles < endCycle) {
            const uint32_t cycle = unit->cycles;
            const uint8_t decay = unit->noiseEnvelope.decay;
            const uint16_t length = unit->pulse1Length.length;
            // Running to one cycle ahead each time pins every clock to the exact cycle it ran on.
            unit->run(cycle + 1);
            // Decay counts down and wraps from 0 to 15 under the loop flag, so the drop is taken
            // mod 16. A step from 3 to 2 gives 1, and a step from 0 to 15 gives (0 - 15 + 16) % 16
            // = 1.
            const int quarters = (decay - unit->noiseEnvelope.decay + 16) % 16;
            const int halves = length - unit->pulse1Length.length;
            if (quarters || halves) events.push_back({cycle, quarters, halves});
        }
        return events;
    }
};

TEST_F(apuSequencer, stepsRunInEachModesOrder) {
    struct row {
        uint8_t frameCounter;
        std::vector<clockEvent> expected;
    } rows[] = {
        // Counter -2 at cycle 0, so step s runs on cycle s + 2; the wrap cycle counts as -1.
        {0x00,
         {{7458, 1, 0}, {14914, 1, 1}, {22372, 1, 0}, {29830, 1, 1},
          {29831 + 7456, 1, 0}, {29831 + 14912, 1, 1}, {29831 + 22370, 1, 0}, {29831 + 29828, 1, 1}}},
        // Five-step: the write clocks both at once, then quarter; quarter + half;
        // quarter; nothing; quarter + half.
        {0x80,
         {{7458, 1, 0}, {14914, 1, 1}, {22372, 1, 0}, {37282, 1, 1},
          {37283 + 7456, 1, 0}, {37283 + 14912, 1, 1}, {37283 + 22370, 1, 0}, {37283 + 37280, 1, 1}}},
    };
    // Sequences after the first run 29829 cycles (four-step) or 37281 cycles (five-step). For
    // example, 29831 + 7456 = 7458 + 29829.
    for (const row& r : rows) {
        SCOPED_TRACE(int(r.frameCounter));
        SetUp();
        const uint8_t decayBefore = unit->noiseEnvelope.decay;
        const uint16_t lengthBefore = unit->pulse1Length.length;
        unit->writeRegister(0x17, r.frameCounter);
        // Bit 7 selects five-step mode, whose write clocks a quarter and a half frame at once. The
        // four-step write clocks nothing.
        const int immediate = r.frameCounter & 0x80 ? 1 : 0;
        EXPECT_EQ((decayBefore - unit->noiseEnvelope.decay + 16) % 16, immediate);
        EXPECT_EQ(lengthBefore - unit->pulse1Length.length, immediate);
        // Running to one past the last expected cycle includes that cycle. clocksUntil keeps only
        // cycles with a change, so equality also rules out any clock between the listed ones.
        EXPECT_EQ(clocksUntil(r.expected.back().cycle + 1), r.expected);
    }
}

// The local cpu makes the raised line visible on its irqLine. flagI 0 leaves interrupts enabled.
TEST_F(apuSequencer, frameInterruptEveryFourStepSequence) {
    cpu processor;
    processor.flagI = 0;
    processor.irqLine = 0;
    gCpu = &processor;
    unit->writeRegister(0x17, 0x00);
    unit->run(29830);
    EXPECT_EQ(unit->frameIrqFlag, 0);
    EXPECT_EQ(processor.irqLine, 0);
    // Counter 29828 falls on cycle 29830, since the counter is -2 at cycle 0. run(29831) is the
    // first call that includes that cycle.
    unit->run(29831);
    EXPECT_EQ(unit->frameIrqFlag, 1) << "set at counter 29828";
    EXPECT_EQ(processor.irqLine, 1);

    // The line is raised at the end of every run while the flag stays, even with no cycle.
    processor.irqLine = 0;
    unit->run(29831);
    EXPECT_EQ(processor.irqLine, 1);
    processor.irqLine = 0;
    processor.flagI = 1;
    unit->run(29840);
    EXPECT_EQ(processor.irqLine, 0) << "not while interrupts are disabled";

    // Bit 6 of the status read reports the flag. The read also clears it, so the second read sees
    // 0.
    EXPECT_EQ(unit->readStatus() & 0x40, 0x40);
    EXPECT_EQ(unit->readStatus() & 0x40, 0x00) << "reading clears it";
    unit->run(29831 + 29828);
    EXPECT_EQ(unit->frameIrqFlag, 0);
    // The next flag comes one sequence later, on cycle 29830 + 29829 = 59659, which this run is
    // the first to include.
    unit->run(29831 + 29829);
    EXPECT_EQ(unit->frameIrqFlag, 1) << "again 29,829 cycles later";
    // processor is destroyed when the test returns.
    gCpu = nullptr;
}

TEST_F(apuSequencer, inhibitAndFiveStepModeRaiseNoFrameInterrupt) {
    unit->writeRegister(0x17, 0x00);
    unit->run(29831);
    ASSERT_EQ(unit->frameIrqFlag, 1);
    // Bit 6 of $4017 inhibits the interrupt and also drops the flag that is already pending.
    unit->writeRegister(0x17, 0x40);
    EXPECT_EQ(unit->frameIrqFlag, 0) << "inhibit clears a pending interrupt";
    unit->run(29831 + 100000);
    EXPECT_EQ(unit->frameIrqFlag, 0);
    // Five-step mode sets no flag over the next 100000 cycles either.
    unit->writeRegister(0x17, 0x80);
    unit->run(unit->cycles + 100000);
    EXPECT_EQ(unit->frameIrqFlag, 0);
}

// Counts calls to countResume. The test that installs it zeroes it first.
int resumeCalls = 0;
void countResume() { ++resumeCalls; }

TEST_F(apuSequencer, pausedTrackResumesAtWrapsWhileChannelFinished) {
    std::atomic<bool> finished{false};
    // channelFinished points at a local atomic, so both links are reset to nullptr before the test
    // returns.
    gLinks.channelFinished = &finished;
    gLinks.resumeTrack = countResume;
    resumeCalls = 0;
    unit->writeRegister(0x17, 0x00);
    unit->run(3 * 29829);
    EXPECT_EQ(resumeCalls, 0) << "not while no channel has finished";
    finished = true;
    // Rewriting $4017 restarts the sequence, so the calls below are timed from this write.
    unit->writeRegister(0x17, 0x00);
    const uint32_t start = unit->cycles;
    unit->run(start + 1);
    EXPECT_EQ(resumeCalls, 0);
    // The first call comes on the write's second cycle, and the next comes 29829 cycles later at
    // the wrap.
    unit->run(start + 2);
    EXPECT_EQ(resumeCalls, 1) << "one cycle after the $4017 write";
    unit->run(start + 2 + 29829);
    EXPECT_EQ(resumeCalls, 2) << "at the wrap";
    gLinks.channelFinished = nullptr;
    gLinks.resumeTrack = nullptr;
}

}  // namespace
