/*
 * Checks the APU's saved state, a byte part of fixed size. The tests cover where fields sit in it,
 * that loading it reproduces later behaviour, and that loading rejects bad values without changing
 * the unit. The fixture sets up all five channels and runs 50000 cycles, so most fields hold
 * values other than their reset ones. save and load wrap stateWriter and stateReader around a byte
 * vector. Tests edit copies of a saved part at fixed offsets and load them into fresh units,
 * reading multi-byte fields with readLe and doubles with memcpy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/apu.h"

namespace {

class apuState : public ::testing::Test {
protected:
    std::unique_ptr<apu> unit = std::make_unique<apu>();

    // Each test starts from a reset unit, so every saved part comes from the same writes.
    void SetUp() override {
        unit->reset();
        // $4015 = 0x1F comes first, so the channels are enabled when their length registers are
        // written. It is written again after $400F so that slot 15 ends on its value. $4017 = 0x80
        // leaves the sequencer in five-step mode.
        const uint8_t writes[][2] = {
            {0x15, 0x1F}, {0x00, 0x8A}, {0x01, 0xA9}, {0x02, 0x34}, {0x03, 0x52}, {0x04, 0x5F},
            {0x06, 0x78}, {0x07, 0x11}, {0x08, 0x85}, {0x0A, 0x56}, {0x0B, 0x0B}, {0x0C, 0x3A},
            {0x0E, 0x88}, {0x0F, 0x90}, {0x15, 0x1F}, {0x10, 0x4F}, {0x11, 0x40}, {0x12, 0x10}, {0x13, 0x02},
            {0x17, 0x80},
        };
        for (const auto& w : writes) unit->writeRegister(w[0], w[1]);
        // The run leaves the counters, the sample ring and the sample clock away from their reset
        // values.
        unit->run(50000);
    }
    std::vector<uint8_t> save(apu& a) {
        stateWriter out;
        a.saveState(out);
        return out.data;
    }
    // Returns loadState's result. The reader sees only part's bytes, so a shortened vector ends
    // the data early.
    bool load(apu& a, const std::vector<uint8_t>& part) {
        stateReader in(part.data(), part.size());
        return a.loadState(in);
    }
};

// Little-endian: bytes {0x34, 0x12} at offset with width 2 give 0x1234. Nothing checks bounds, so
// offset + width must lie within d.
uint32_t readLe(const std::vector<uint8_t>& d, size_t offset, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<uint32_t>(d[offset + i]) << (8 * i);
    return v;
}

TEST_F(apuState, partHasTheDocumentedLayout) {
    const std::vector<uint8_t> part = save(*unit);
    // The part must be exactly apuStateSize bytes long.
    ASSERT_EQ(part.size(), static_cast<size_t>(apuStateSize));
    // Slots 10 and 15 are each shared by two registers and hold the later write. Slot 10 has
    // $4010's 0x4F over $400A's 0x56, and slot 15 has $4015's 0x1F over $400F's 0x90. The fixed
    // tables are saved too, two bytes per noise period entry, so entry 15 sits at 170 + 30.
    struct row {
        const char* field;
        size_t offset;
        int width;
        uint32_t expected;
    } rows[] = {
        {"echo $4000", 0, 1, 0x8A},
        {"echo $4008", 8, 1, 0x85},
        {"echo $4010 after $400A", 10, 1, 0x4F},
        {"echo $4013", 13, 1, 0x02},
        {"echo $400E", 14, 1, 0x88},
        {"echo $4015 after $400F", 15, 1, 0x1F},
        {"cycles", 24, 4, unit->cycles},
        {"pulse 1 enabled", 28, 1, 1},
        {"pulse 1 length load", 32, 2, 60},
        {"noise length load", 50, 2, 24},
        {"pulse 1 period", 58, 2, unit->pulse1Period},
        {"noise period", 64, 2, 202},
        {"dmc period", 66, 2, 27},
        {"length table", 73, 1, 10},
        {"duty table row 3", 129, 1, 1},
        {"triangle table", 137 + 16, 1, 15},
        {"noise period table", 170 + 30, 2, 4068},
        {"dmc rate table", 202, 2, 214},
        {"pulse 1 envelope period", 237, 1, 11},
        {"pulse 1 sweep period", 244, 1, 3},
        {"pulse 1 sweep shift", 247, 1, 1},
        {"pulse 1 duty", 250, 1, 2},
        {"pulse 1 period echo", 252, 2, 0x234},
        {"pulse 2 duty", 270, 1, 1},
        {"pulse 2 period echo", 272, 2, 0x178},
        {"triangle control", 274, 1, 1},
        {"linear reload value", 278, 2, 5},
        {"noise short mode", 287, 1, 1},
        {"dmc loop", 291, 1, 1},
        {"dmc rate index", 293, 1, 15},
        {"dmc start address", 294, 2, 0xC400},
        {"dmc start length", 296, 2, 33},
        {"ring read", 10560, 2, unit->ringReadPosition()},
        {"ring count", 10562, 2, unit->ringCount()},
        {"dmc enabled", 12664, 1, 1},
        {"five-step mode", 12668, 1, 1},
        {"sequencer counter", 12672, 2, static_cast<uint32_t>(unit->sequencerCounter)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.field);
        EXPECT_EQ(readLe(part, r.offset, r.width), r.expected);
    }
    // memcpy takes the 8 raw bytes as a double, so the value is compared exactly as stored.
    double first;
    // Entry 255 of the DMC output table sits 8 * 255 bytes into the table at 10576.
    std::memcpy(&first, &part[10576 + 8 * 255], 8);
    EXPECT_EQ(first, unit->dmcOutputTable[255]);
    std::memcpy(&first, &part[10568], 8);
    EXPECT_EQ(first, unit->sampleClock);
    // Reserved bytes must be written as zero.
    for (size_t reserved : {9, 16, 23, 52, 57, 70, 72, 169, 241, 251, 261, 271, 303, 307, 319, 10564, 12671, 12674, 12679})
        EXPECT_EQ(part[reserved], 0) << "reserved byte " << reserved;
}

TEST_F(apuState, loadRestoresTheSameBehaviour) {
    const std::vector<uint8_t> part = save(*unit);
    apu copy;
    ASSERT_TRUE(load(copy, part));
    // Re-saving the loaded copy gives the same bytes, so every saved field survives a round trip.
    EXPECT_EQ(save(copy), part);
    EXPECT_EQ(copy.ringCount(), unit->ringCount());
    // Both units running 70000 more cycles to the same bytes shows that the loaded state alone
    // decides what the unit does next.
    unit->run(unit->cycles + 70000);
    copy.run(copy.cycles + 70000);
    EXPECT_EQ(save(copy), save(*unit));
}

// Only 0xFFFE and 0xFFFF read as negative (-2, -1), and other values read unsigned. The mode byte
// at 12668 sets the top value: 29828 in four-step, 37280 in five-step. So 0x8000 = 32768 loads in
// five-step, while 0x9200 = 37376 and 0xFFFD do not.
TEST_F(apuState, sequencerCounterWidensFromItsTwoBytes) {
    struct row {
        uint16_t field;
        uint8_t fiveStep;
        bool valid;
        int32_t counter;
    } rows[] = {
        {0xFFFE, 0, true, -2},     {0xFFFF, 1, true, -1},   {0, 0, true, 0},
        {29828, 0, true, 29828},   {29829, 0, false, 0},    {37280, 1, true, 37280},
        {37281, 1, false, 0},      {0xFFFD, 1, false, 0},   {0x8000, 1, true, 32768},
        {0x9200, 1, false, 0},
    };
    const std::vector<uint8_t> part = save(*unit);
    for (const row& r : rows) {
        SCOPED_TRACE(r.field);
        // Each row edits a fresh copy and loads into a new unit, so rows do not affect each other.
        std::vector<uint8_t> bad = part;
        bad[12668] = r.fiveStep;
        bad[12672] = r.field & 0xFF;
        bad[12673] = static_cast<uint8_t>(r.field >> 8);
        apu target;
        EXPECT_EQ(load(target, bad), r.valid);
        if (r.valid) {
            EXPECT_EQ(target.sequencerCounter, r.counter);
        }
    }
}

// Each corrupted part must fail to load and leave target's saved bytes as they were. A bad field
// is therefore caught before any field of target changes.
TEST_F(apuState, outOfRangeValuesLeaveTheApuUnchanged) {
    const std::vector<uint8_t> part = save(*unit);
    // Writes a double's raw bytes, for the sample clock and accumulator rows.
    auto putF64 = [](std::vector<uint8_t>& d, size_t offset, double v) { std::memcpy(&d[offset], &v, 8); };
    // Each row puts one field out of range. Two-byte fields are little-endian, so d[10560] = 0x00
    // and d[10561] = 0x08 give a ring read of 0x0800 = 2048.
    struct row {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> corrupt;
    } rows[] = {
        {"ring read 2048", [](auto& d) { d[10560] = 0x00; d[10561] = 0x08; }},
        {"ring count 2049", [](auto& d) { d[10562] = 0x01; d[10563] = 0x08; }},
        {"dmc level 128", [](auto& d) { d[292] = 128; }},
        {"pulse 1 duty 4", [](auto& d) { d[250] = 4; }},
        {"pulse 2 envelope decay 16", [](auto& d) { d[259] = 16; }},
        {"pulse 1 sweep shift 8", [](auto& d) { d[247] = 8; }},
        {"flag 2", [](auto& d) { d[12669] = 2; }},
        {"pulse period beyond 11 bits", [](auto& d) { d[59] = 0x08; }},
        {"dmc bytes left beyond a sample", [](auto& d) { d[12666] = 0xFF; d[12667] = 0xFF; }},
        {"playing sample at $4015", [](auto& d) { d[298] = 0x15; d[299] = 0x40; }},
        // A sample that loops or restarts goes back to its start address.
        {"sample start at $4000", [](auto& d) { d[294] = 0x00; d[295] = 0x40; }},
        {"sample start below $C000", [](auto& d) { d[294] = 0xC0; d[295] = 0xBF; }},
        {"sample start off a 64-byte step", [](auto& d) { d[294] = 0x01; d[295] = 0xC0; }},
        {"sample clock NaN", [&](auto& d) { putF64(d, 10568, std::nan("")); }},
        {"sample clock negative", [&](auto& d) { putF64(d, 10568, -1.0); }},
        {"accumulator infinite", [&](auto& d) { putF64(d, 12624 + 32, INFINITY); }},
        {"truncated", [](auto& d) { d.resize(d.size() - 1); }},
    };
    // One reset target serves every row, and before is taken from it. A row that changed the
    // target would make later rows fail as well.
    apu target;
    target.reset();
    const std::vector<uint8_t> before = save(target);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<uint8_t> bad = part;
        r.corrupt(bad);
        EXPECT_FALSE(load(target, bad));
        EXPECT_EQ(save(target), before);
    }
    // $FFC0 is $C000 + 255 * 64, the last 64-byte step, and must load. It is tried after the loop
    // so the rows' baseline is untouched.
    std::vector<uint8_t> lastStart = part;  // $4012 = $FF
    lastStart[294] = 0xC0;
    lastStart[295] = 0xFF;
    EXPECT_TRUE(load(target, lastStart));
}

// Fixed tables in the part are ignored on load, and the unit keeps its own, even where the part
// holds NaN bit patterns. Reserved byte 9 is written back as 0 whatever the file held.
TEST_F(apuState, tablesAndEchoesAreNotTakenFromTheFile) {
    std::vector<uint8_t> part = save(*unit);
    for (size_t i = 73; i < 73 + 32; ++i) part[i] = 0xEE;  // length table
    part[170] = 0;                                        // noise period table
    std::memset(&part[10576], 0xFF, 2048);                // DMC output table, NaN bit patterns
    part[9] = 0x55;                                       // reserved
    apu target;
    ASSERT_TRUE(load(target, part));
    EXPECT_EQ(target.lengthTable[0], 10);
    EXPECT_EQ(target.noisePeriodTable[0], 4);
    EXPECT_EQ(target.dmcOutputTable[255], unit->dmcOutputTable[255]);
    EXPECT_EQ(save(target)[9], 0);
}

TEST_F(apuState, ringIndexesAreRebuiltFromReadAndCount) {
    apu source;
    source.reset();
    prepareApuOutput(source);
    // Storing 3000 samples, reading 1500 frames, then storing 700 more moves the ring's read
    // position and count away from their starting values.
    for (int i = 0; i < 3000; ++i) {
        source.sampleAccumulators[apuDmcRing] = i % 100;
        source.storeSample();
    }
    // 1500 frames of 4 bytes, left and right 16-bit samples.
    std::vector<uint8_t> buffer(4 * 1500);
    synthesise(source, buffer.data(), static_cast<int>(buffer.size()));  // read index moves on
    for (int i = 0; i < 700; ++i) {
        source.sampleAccumulators[apuDmcRing] = i % 90;
        source.storeSample();
    }
    std::vector<uint8_t> part = save(source);
    EXPECT_EQ(readLe(part, 10562, 2), source.ringCount());
    apu copy;
    ASSERT_TRUE(load(copy, part));
    // Only the read position and count are saved for the ring. The identical output below shows
    // they are enough for the copy to read the same samples in the same order.
    EXPECT_EQ(copy.ringCount(), source.ringCount());
    EXPECT_EQ(copy.ringReadPosition(), source.ringReadPosition());
    // The output stage's level is no part of the state: the copy takes the source's.
    copy.output = source.output;
    std::vector<uint8_t> a(4096), b(4096);
    synthesise(source, a.data(), 4096);
    synthesise(copy, b.data(), 4096);
    EXPECT_EQ(a, b);
}

}  // namespace
