#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "core/apu.h"
#include "core/cartridge.h"
#include "core/coreLinks.h"
#include "core/cpu.h"
#include "core/globals.h"
#include "core/mapper.h"

namespace {

struct fetch {
    uint16_t address;
    int step;  // the CPU step during which the byte was read
    bool operator==(const fetch& o) const { return address == o.address && step == o.step; }
};

std::ostream& operator<<(std::ostream& os, const fetch& f) {
    return os << "{$" << std::hex << f.address << std::dec << " at step " << f.step << "}";
}

// Sample bytes that differ by address, and a log of who read them when.
class sampleMemory : public mapper {
public:
    std::vector<fetch>* log = nullptr;
    int step = 0;
    void cpuWrite(uint16_t, uint8_t) override {}
    uint8_t cpuRead(uint16_t address, bool) override {
        if (log) log->push_back({address, step});
        return static_cast<uint8_t>(address * 37 ^ address >> 5);
    }
    uint8_t ppuRead(uint16_t) override { return 0; }
    void fetchPattern(uint16_t, uint8_t, bool, uint8_t& pattern, int32_t& tileId, int32_t& chrAddress) override {
        pattern = 0;
        tileId = 0;
        chrAddress = 0;
    }
};

std::vector<uint8_t> save(apu& unit) {
    stateWriter out;
    unit.saveState(out);
    return out.data;
}

int resumeCalls = 0;
void countResume() { ++resumeCalls; }

class apuLazy : public ::testing::Test {
protected:
    cartridge cart;
    std::unique_ptr<sampleMemory> memory;
    std::atomic<bool> finished{true};

    void SetUp() override {
        gCartridge = &cart;
        memory = std::make_unique<sampleMemory>();
        gMapper = memory.get();
    }
    void TearDown() override {
        gMapper = nullptr;
        gCartridge = nullptr;
        gCpu = nullptr;
        gLinks.channelFinished = nullptr;
        gLinks.resumeTrack = nullptr;
    }
};

struct access {
    uint32_t cycle;  // made by the first step that ends past this cycle
    int16_t index;   // register index, or -1 for a $4015 read
    uint8_t value;
};

// Every channel sounding, with envelopes, lengths and the linear counter moving, so
// each quarter and half frame shows in what the sound hook reads.
const access channelSetup[] = {{0, 0x15, 0x0F}, {0, 0x00, 0x05}, {0, 0x02, 0x80}, {0, 0x03, 0x08},
                               {0, 0x04, 0x0A}, {0, 0x06, 0x40}, {0, 0x07, 0x18}, {0, 0x08, 0x20},
                               {0, 0x0A, 0x50}, {0, 0x0B, 0x10}, {0, 0x0C, 0x03}, {0, 0x0E, 0x05},
                               {0, 0x0F, 0x28}};

// The hook reads the channels without any sync, so they must never lag.
std::vector<double> hookView(const apu& unit) {
    const apu::channelSnapshot s = unit.snapshotChannels();
    std::vector<double> v(std::begin(s.pulseWave[0]), std::end(s.pulseWave[0]));
    v.insert(v.end(), std::begin(s.pulseWave[1]), std::end(s.pulseWave[1]));
    v.insert(v.end(), {double(s.pulseVolume[0]), double(s.pulseVolume[1]), s.pulseStep[0], s.pulseStep[1],
                       double(s.triangleSounding), s.triangleStep, double(s.noiseVolume),
                       double(s.noiseShortMode), s.noiseStep});
    return v;
}

// The emulation pass calls advance each step and sync before each register access and
// at the frame end; everything seen from outside must be as when run is called each step.
TEST_F(apuLazy, advanceAndSyncMatchRunEachStep) {
    struct row {
        const char* name;
        std::vector<access> accesses;
        uint32_t length;
        bool interruptsMasked;
    } rows[] = {
        {"one-byte DMC sample with IRQ", {{10, 0x10, 0x8F}, {11, 0x13, 0x00}, {12, 0x15, 0x1F}, {3000, -1, 0},
                                           {3100, 0x15, 0x0F}, {3200, 0x15, 0x1F}, {9000, 0x10, 0x00}}, 40000, false},
        {"looping DMC sample at several rates",
         {{0, 0x10, 0xC0}, {0, 0x12, 0x03}, {0, 0x13, 0x01}, {0, 0x11, 0x40}, {1, 0x15, 0x1F}, {9001, 0x10, 0x4F},
          {20001, 0x10, 0x47}, {30000, 0x11, 0x7F}, {40003, 0x10, 0x4A}, {52000, -1, 0}},
         70000, false},
        {"four-step frame IRQ read back", {{100, 0x17, 0x00}, {40000, -1, 0}, {70001, -1, 0}, {95000, -1, 0}},
         130000, false},
        {"frame IRQ with the I flag set", {{7, 0x17, 0x00}, {61000, -1, 0}}, 90000, true},
        {"five-step mode with a sample", {{5, 0x17, 0x80}, {6, 0x10, 0x0E}, {6, 0x13, 0x10}, {9, 0x15, 0x1F},
                                          {50001, 0x17, 0xC0}, {60000, 0x17, 0x80}}, 100000, false},
        {"inhibit set and cleared", {{0, 0x17, 0x40}, {40000, -1, 0}, {45000, 0x17, 0x00}, {80000, 0x17, 0x40},
                                     {80010, -1, 0}}, 120000, false},
        {"$4017 writes restart the sequencer", {{3, 0x17, 0x00}, {7000, 0x17, 0x00}, {14000, 0x17, 0x80},
                                                {29000, 0x17, 0x00}, {29829, 0x17, 0x00}, {59000, -1, 0}},
         90000, false},
        {"sample stopped, restarted and re-rated", {{0, 0x10, 0x8D}, {0, 0x13, 0x03}, {0, 0x15, 0x1F},
                                                    {500, 0x15, 0x0F}, {901, 0x15, 0x1F}, {1500, 0x10, 0x81},
                                                    {1900, 0x11, 0x20}, {30000, -1, 0}}, 60000, false},
    };
    constexpr uint32_t frameLength = 29781;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        apu eager, lazy, owed;
        cpu eagerCpu, lazyCpu, owedCpu;
        eager.reset();
        lazy.reset();
        eagerCpu.flagI = lazyCpu.flagI = r.interruptsMasked;
        std::vector<access> accesses(std::begin(channelSetup), std::end(channelSetup));
        accesses.insert(accesses.end(), r.accesses.begin(), r.accesses.end());
        std::vector<fetch> eagerFetches, lazyFetches, owedFetches;
        size_t next = 0;
        uint32_t cycle = 0, removedSoFar = 0;
        int deferredSteps = 0, frameEnds = 0;
        for (int step = 0; cycle + removedSoFar < r.length; ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step << " cycle " << cycle);
            memory->step = step;
            for (; next < accesses.size() && accesses[next].cycle < cycle + removedSoFar; ++next) {
                const access& a = accesses[next];
                gCpu = &lazyCpu;
                memory->log = &lazyFetches;
                lazy.sync();
                ASSERT_EQ(save(lazy), save(eager)) << "before access " << next;
                if (a.index < 0) {
                    gCpu = &eagerCpu;
                    const uint8_t status = eager.readStatus();
                    ASSERT_EQ(lazy.readStatus(), status);
                } else {
                    eager.writeRegister(static_cast<uint8_t>(a.index), a.value);
                    lazy.writeRegister(static_cast<uint8_t>(a.index), a.value);
                }
            }
            // Uneven steps, so both parities of the DMC clock come up everywhere.
            cycle += 2 + static_cast<uint32_t>(step * 7 % 5);
            gCpu = &eagerCpu;
            memory->log = &eagerFetches;
            eager.run(cycle);
            gCpu = &lazyCpu;
            memory->log = &lazyFetches;
            lazy.advance(cycle);
            if (lazy.cycles < cycle) ++deferredSteps;
            ASSERT_EQ(lazyCpu.irqLine, eagerCpu.irqLine);
            ASSERT_EQ(lazy.frameIrqFlag, eager.frameIrqFlag);
            ASSERT_EQ(lazy.dmcIrqFlag, eager.dmcIrqFlag);
            ASSERT_EQ(lazyFetches, eagerFetches);
            ASSERT_EQ(hookView(lazy), hookView(eager));
            // What the lazy unit still owes changes nothing but sums: a copy that runs
            // it reads no byte and lands on the eager unit's state.
            if (step % 16 == 0) {
                const std::vector<uint8_t> lazyPart = save(lazy);
                stateReader in(lazyPart.data(), lazyPart.size());
                ASSERT_TRUE(owed.loadState(in));
                gCpu = &owedCpu;
                memory->log = &owedFetches;
                owed.run(lazy.pendingTarget);
                ASSERT_TRUE(owedFetches.empty());
                ASSERT_EQ(save(owed), save(eager));
            }
            // The CPU takes the interrupt now and then, which drops the line.
            if (step % 97 == 0) eagerCpu.irqLine = lazyCpu.irqLine = 0;
            if (cycle >= frameLength) {
                gCpu = &lazyCpu;
                memory->log = &lazyFetches;
                lazy.sync();
                const uint32_t removed = cycle / 341 * 341;
                eager.removeCycles(removed);
                lazy.removeCycles(removed);
                cycle -= removed;
                removedSoFar += removed;
                ++frameEnds;
                ASSERT_EQ(save(lazy), save(eager)) << "at a frame end";
            }
        }
        gCpu = &lazyCpu;
        lazy.sync();
        EXPECT_EQ(save(lazy), save(eager));
        EXPECT_EQ(lazyFetches, eagerFetches);
        EXPECT_EQ(next, accesses.size()) << "every access was made";
        EXPECT_GT(deferredSteps, 0) << "advance left some steps for later";
        EXPECT_GT(frameEnds, 0);
    }
}

// Stepping a copy one cycle at a time finds the first cycle at which more happens than
// the sums: a quarter frame (the noise decay moves), a frame IRQ, the resume check, or
// a DMC timer expiry (the timer restarts from 0).
TEST_F(apuLazy, eventCycleIsTheFirstCycleWithMoreThanSums) {
    struct row {
        const char* name;
        std::vector<access> writes;
        uint32_t from;
    } rows[] = {
        {"after reset the resume check comes first", {}, 0},
        {"four-step mode before its first step", {{0, 0x17, 0x00}}, 5},
        {"four-step mode before its last step", {{0, 0x17, 0x00}}, 29000},
        {"on a step", {{0, 0x17, 0x00}}, 7458},
        {"five-step mode skips the fourth position", {{0, 0x17, 0x80}}, 23000},
        {"DMC expiry from an even cycle", {{0, 0x10, 0x4F}, {0, 0x13, 0x10}, {0, 0x15, 0x1F}}, 1000},
        {"DMC expiry from an odd cycle", {{0, 0x10, 0x4F}, {0, 0x13, 0x10}, {0, 0x15, 0x1F}}, 1001},
        {"slow DMC against the next step", {{0, 0x10, 0x40}, {0, 0x13, 0x10}, {0, 0x15, 0x1F}}, 7100},
        {"a stopped DMC never expires", {{0, 0x10, 0x4F}, {0, 0x13, 0x10}, {0, 0x15, 0x1F}, {0, 0x15, 0x0F}}, 1000},
    };
    gLinks.channelFinished = &finished;
    gLinks.resumeTrack = countResume;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        apu unit;
        unit.reset();
        // Noise envelope with loop and period 1: its decay moves on every quarter frame.
        unit.writeRegister(0x0C, 0x20);
        unit.writeRegister(0x0F, 0x08);
        unit.clockQuarterFrame();
        for (const access& w : r.writes) unit.writeRegister(static_cast<uint8_t>(w.index), w.value);
        unit.run(r.from);
        const uint32_t event = unit.eventCycle();
        ASSERT_GE(event, unit.cycles);
        unit.advance(event);
        EXPECT_EQ(unit.cycles, r.from) << "a run up to the event cycle can wait";

        apu probe;
        const std::vector<uint8_t> part = save(unit);
        stateReader in(part.data(), part.size());
        ASSERT_TRUE(probe.loadState(in));
        uint32_t firstEvent = UINT32_MAX;
        for (uint32_t c = probe.cycles; c <= event && firstEvent == UINT32_MAX; ++c) {
            const uint8_t decay = probe.noiseEnvelope.decay;
            const uint8_t frameIrq = probe.frameIrqFlag;
            const int resumes = resumeCalls;
            probe.run(c + 1);
            if (probe.noiseEnvelope.decay != decay || probe.frameIrqFlag != frameIrq || resumeCalls != resumes ||
                (probe.dmcEnabled && probe.dmcTimer == 0))
                firstEvent = c;
        }
        EXPECT_EQ(firstEvent, event);
    }
}

// With nothing owed a caller may write registers or take cycles off without a sync:
// an event those bring closer still makes the next advance run.
TEST_F(apuLazy, advanceSeesEventsThatWritesAndFrameEndsBringCloser) {
    struct row {
        const char* name;
        std::vector<access> setup;
        std::function<void(apu&)> change;
    } rows[] = {
        {"$4015 starts a sample", {{0, 0x10, 0x0F}}, [](apu& u) { u.writeRegister(0x15, 0x10); }},
        {"$4017 restarts the sequencer", {}, [](apu& u) { u.writeRegister(0x17, 0x00); }},
        {"$4010 shortens the DMC period", {{0, 0x10, 0x40}, {0, 0x15, 0x10}},
         [](apu& u) { u.writeRegister(0x10, 0x0F); }},
        {"a frame end lowers the count", {}, [](apu& u) { u.removeCycles(341); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        apu unit;
        unit.reset();
        for (const access& w : r.setup) unit.writeRegister(static_cast<uint8_t>(w.index), w.value);
        unit.advance(1000);
        unit.advance(unit.eventCycle() + 1);
        ASSERT_EQ(unit.pendingTarget, unit.cycles) << "nothing owed";
        r.change(unit);
        const uint32_t target = unit.eventCycle() + 1;
        unit.advance(target);
        EXPECT_EQ(unit.cycles, target);
    }
}

// A reset or a state load starts afresh: nothing is owed, and the new state's next
// event is the one advance heeds.
TEST_F(apuLazy, resetAndLoadDropWhatWasOwed) {
    apu source;
    source.reset();
    source.run(100);
    source.writeRegister(0x17, 0x00);  // its resume check comes on the next cycle
    const std::vector<uint8_t> part = save(source);

    apu unit;
    unit.reset();
    unit.writeRegister(0x17, 0x00);
    unit.run(100);
    unit.advance(3000);
    ASSERT_EQ(unit.cycles, 100u);
    stateReader in(part.data(), part.size());
    ASSERT_TRUE(unit.loadState(in));
    EXPECT_EQ(unit.pendingTarget, 100u);
    unit.advance(102);
    EXPECT_EQ(unit.cycles, 102u);

    unit.advance(2000);
    unit.reset();
    EXPECT_EQ(unit.pendingTarget, 0u);
    unit.advance(2);
    EXPECT_EQ(unit.cycles, 2u);
}

}  // namespace
