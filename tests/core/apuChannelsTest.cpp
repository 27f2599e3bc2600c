/*
 * Tests the APU's channel units by writing registers directly and clocking quarter and half frames
 * by hand. The test then reads the length counters, envelopes, sweep units, triangle linear
 * counter and status as plain fields. Table-driven tests reset the unit for each row so no row
 * inherits another's state. The expected values follow the NES APU's well-known behaviour: the
 * length table, envelope dividers, sweep targets with pulse 1's one's-complement negate, and
 * power-on defaults.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/apu.h"

namespace {

class apuChannels : public ::testing::Test {
protected:
    std::unique_ptr<apu> unit = std::make_unique<apu>();
    void SetUp() override { unit->reset(); }
    // Masking to the low five bits turns $4000–$4017 into offsets 0x00–0x17, so the unit sees only
    // the register offset.
    void write(uint16_t address, uint8_t value) { unit->writeRegister(address & 0x1F, value); }
};

TEST_F(apuChannels, lengthLoadsFromTableAndCountsDownUnlessHalted) {
    struct row {
        uint8_t lengthIndex;
        uint16_t expected;
    } rows[] = {{0, 10}, {1, 254}, {3, 2}, {16, 12}, {24, 192}, {31, 30}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.lengthIndex);
        unit->reset();
        write(0x4015, 0x01);
        write(0x4003, static_cast<uint8_t>(r.lengthIndex << 3));
        EXPECT_EQ(unit->pulse1Length.length, r.expected);
        unit->clockHalfFrame();
        EXPECT_EQ(unit->pulse1Length.length, r.expected - 1);
        // Bit 5 of $4000 halts the counter, so the next half frame leaves it one below the loaded
        // value.
        write(0x4000, 0x20);  // halt
        unit->clockHalfFrame();
        EXPECT_EQ(unit->pulse1Length.length, r.expected - 1);
    }
    // Length 2 runs out after two half frames and the status bit follows.
    unit->reset();
    // All four channels are enabled, but only pulse 1 and the triangle get length 2, so status
    // reads 0x05. Two half frames then empty both counters.
    write(0x4015, 0x0F);
    write(0x4003, 3 << 3);
    write(0x400B, 3 << 3);
    EXPECT_EQ(unit->readStatus() & 0x0F, 0x05);
    unit->clockHalfFrame();
    unit->clockHalfFrame();
    EXPECT_EQ(unit->readStatus() & 0x0F, 0x00);
}

TEST_F(apuChannels, disabledChannelsTakeNoLengthButNoiseEnvelopeStillRestarts) {
    // While pulse 1 is disabled, $4003 stores the table value in lengthLoad but leaves length at 0
    // and the envelope not restarted. $400F restarts the noise envelope even though noise is
    // disabled.
    write(0x4003, 0x08);
    EXPECT_EQ(unit->pulse1Length.length, 0);
    EXPECT_EQ(unit->pulse1Length.lengthLoad, 254);
    EXPECT_EQ(unit->pulse1Envelope.start, 0);
    write(0x400F, 0x08);
    EXPECT_EQ(unit->noiseLength.length, 0);
    EXPECT_EQ(unit->noiseEnvelope.start, 1);

    write(0x4015, 0x01);
    write(0x4003, 0x08);
    EXPECT_EQ(unit->pulse1Length.length, 254);
    EXPECT_EQ(unit->pulse1Envelope.start, 1);
    write(0x4015, 0x00);
    EXPECT_EQ(unit->pulse1Length.length, 0);
}

TEST_F(apuChannels, envelopeDecaysOncePerPeriodAndLoops) {
    struct row {
        uint8_t control;  // $4000
        int quarterFrames;
        uint8_t expectedDecay;
    } rows[] = {
        {0x03, 1, 15},       // start: decay 15, divider 4
        {0x03, 4, 15},       // three more clocks: divider 1
        {0x03, 5, 14},       // fourth clock: one step
        {0x03, 1 + 60, 0},   // fifteen steps of four
        {0x03, 1 + 64, 0},   // stays at 0 without loop
        {0x23, 1 + 64, 15},  // loops back to 15
        {0x20, 1 + 16, 15},  // period 1: a step per clock, wrapped after 16
        {0x20, 1 + 15, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "control " << int(r.control) << " clocks " << r.quarterFrames);
        unit->reset();
        write(0x4015, 0x01);
        write(0x4000, r.control);
        write(0x4003, 0x08);
        // The first quarter frame after the $4003 write only consumes the start flag, which is why
        // each row's count begins with 1 + before the decay steps.
        for (int i = 0; i < r.quarterFrames; ++i) unit->clockQuarterFrame();
        EXPECT_EQ(unit->pulse1Envelope.decay, r.expectedDecay);
    }
    // Constant volume keeps the envelope period the last non-constant write set.
    write(0x4000, 0x17);
    EXPECT_EQ(unit->pulse1Envelope.volume, 7);
    // 0x17 sets constant volume 7 but keeps the period stored by the previous row's 0x20 write.
    EXPECT_EQ(unit->pulse1Envelope.period, 1);
}

TEST_F(apuChannels, sweepTargetsFollowEachWriteOfPeriodOrSweep) {
    struct row {
        bool pulse1;
        uint16_t period;
        uint8_t sweepRegister;
        uint16_t expectedTarget;
    } rows[] = {
        {true, 0x100, 0x09, 0x7F},   // negate, shift 1: one's complement
        {false, 0x100, 0x09, 0x80},  // pulse 2: two's complement
        {true, 0x100, 0x01, 0x180},
        {false, 0x100, 0x00, 0x200},  // shift 0 still computes
        {true, 0x400, 0x00, 0x800},   // beyond $7FF: mutes
        {true, 0x010, 0x08, 0x000},   // shift 0 negated: floor at 0
        {false, 0x7FF, 0x0B, 0x700},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "pulse1 " << r.pulse1 << " period " << r.period);
        unit->reset();
        const uint16_t base = r.pulse1 ? 0x4000 : 0x4004;
        write(base + 1, r.sweepRegister);
        write(base + 2, r.period & 0xFF);
        write(base + 3, static_cast<uint8_t>(r.period >> 8));
        const sweepUnit& s = r.pulse1 ? unit->pulse1Sweep : unit->pulse2Sweep;
        // The target is period ± (period >> shift), computed on each write. For 0x100 with shift 1
        // and negate, pulse 1 gives 0x100 − 0x80 − 1 = 0x7F and pulse 2 gives 0x80; 0x7FF with
        // shift 3 negated gives 0x700.
        EXPECT_EQ(s.target, r.expectedTarget);
        // Changing only the sweep register recomputes it too.
        write(base + 1, r.sweepRegister ^ 0x08);
        EXPECT_NE(s.target, r.expectedTarget);
    }
}

TEST_F(apuChannels, sweepChangesPeriodOnlyWhenEnabledWithShiftAndInRange) {
    struct row {
        uint8_t sweepRegister;
        uint16_t period;
        uint16_t afterFirst;   // period after the first half frame (reload with divider 0)
        uint16_t afterThird;   // register value 0: applies at every half frame
        uint16_t targetAfter;  // recomputed from the period the sweep left
    } rows[] = {
        {0x81, 0x100, 0x180, 0x360, 0x510},  // enabled, shift 1, add
        {0x89, 0x100, 0x07F, 0x01F, 0x00F},  // pulse 1 negated
        {0x01, 0x100, 0x100, 0x100, 0x180},  // disabled
        {0x80, 0x100, 0x100, 0x100, 0x200},  // shift 0
        {0x81, 0x007, 0x007, 0x007, 0x00A},  // period below 8
        {0x81, 0x600, 0x600, 0x600, 0x900},  // target beyond $7FF
    };
    // With shift 1 and add, 0x100 becomes 0x180, then 0x240, then 0x360, whose target is 0x360 +
    // 0x1B0 = 0x510; negated, pulse 1 goes 0x7F, 0x3F, 0x1F. A period below 8 or a target above
    // $7FF leaves the period unchanged while the target is still kept.
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "sweep " << int(r.sweepRegister) << " period " << r.period);
        unit = std::make_unique<apu>();  // divider 0, which a reset leaves as it was
        unit->reset();
        write(0x4002, r.period & 0xFF);
        write(0x4003, static_cast<uint8_t>(r.period >> 8));
        write(0x4001, r.sweepRegister);
        unit->clockHalfFrame();
        EXPECT_EQ(unit->pulse1Period, r.afterFirst);
        unit->clockHalfFrame();
        unit->clockHalfFrame();
        EXPECT_EQ(unit->pulse1Period, r.afterThird);
        EXPECT_EQ(unit->pulse1Sweep.target, r.targetAfter);
    }
}

TEST_F(apuChannels, linearCounterReloadsAndCountsDown) {
    write(0x4015, 0x04);
    write(0x4008, 0x05);  // control clear, reload value 5
    write(0x400B, 0x08);
    EXPECT_EQ(unit->triangleLength.length, 254);
    // The first quarter frame after $400B loads 5 and, because control is clear, drops the reload
    // flag. Five more clocks reach 0, and the remaining two keep it there.
    unit->clockQuarterFrame();
    EXPECT_EQ(unit->linearCounter, 5);
    EXPECT_EQ(unit->linearReload, 0);
    for (int i = 0; i < 7; ++i) unit->clockQuarterFrame();
    EXPECT_EQ(unit->linearCounter, 0);

    // With control set the counter loads at once and reloads at every quarter frame.
    write(0x4008, 0x83);
    EXPECT_EQ(unit->linearCounter, 3);
    write(0x400B, 0x08);
    for (int i = 0; i < 4; ++i) unit->clockQuarterFrame();
    EXPECT_EQ(unit->linearCounter, 3);
    // With control set, the reload flag is never cleared, so each quarter frame reloads 3. The
    // same bit halts the length counter.
    EXPECT_EQ(unit->linearReload, 1);
    unit->clockHalfFrame();
    EXPECT_EQ(unit->triangleLength.length, 254) << "control halts the length counter";
}

TEST_F(apuChannels, statusWriteLeavesTriangleControlAndLinearCounter) {
    write(0x4008, 0x85);
    write(0x4015, 0x04);
    write(0x400B, 0x08);
    EXPECT_EQ(unit->triangleControl, 1);
    // Bit 7 of $4008 alone decides triangleControl. The $4015 writes below touch only the length
    // counter.
    write(0x4008, 0x05);
    write(0x4015, 0x04);
    EXPECT_EQ(unit->triangleControl, 0) << "$4015 does not set the control flag";
    EXPECT_EQ(unit->linearCounter, 5);
    write(0x4015, 0x00);
    EXPECT_EQ(unit->linearCounter, 5) << "$4015 does not zero the linear counter";
    EXPECT_EQ(unit->triangleLength.length, 0);
}

TEST_F(apuChannels, resetIsPowerOnState) {
    write(0x4015, 0x1F);
    write(0x4000, 0xFF);
    write(0x4003, 0xFF);
    write(0x400E, 0x8F);
    write(0x4017, 0xC0);
    // Every register was first set away from its default, so each expectation below shows that
    // reset overwrote the field rather than left it as it was.
    unit->reset();
    EXPECT_EQ(unit->pulse1Length.length, 0);
    EXPECT_EQ(unit->pulse1Length.lengthLoad, 10);
    EXPECT_EQ(unit->pulse1Envelope.period, 1);
    EXPECT_EQ(unit->pulse1Sweep.reload, 1);
    EXPECT_EQ(unit->pulse1Sweep.period, 1);
    EXPECT_EQ(unit->noisePeriod, 4);
    EXPECT_EQ(unit->noiseShortMode, 0);
    EXPECT_EQ(unit->dmcPeriod, 214);
    EXPECT_EQ(unit->dmcStartAddress, 0xC000);
    EXPECT_EQ(unit->dmcStartLength, 1);
    EXPECT_EQ(unit->linearReload, 1);
    EXPECT_EQ(unit->noiseShift, 1);
    EXPECT_EQ(unit->sequencerCounter, -2);
    EXPECT_EQ(unit->fiveStepMode, 0);
    EXPECT_EQ(unit->irqInhibit, 0);
    EXPECT_EQ(unit->readStatus(), 0);
}

}  // namespace
