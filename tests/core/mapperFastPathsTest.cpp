#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "core/mapper.h"
#include "core/mapperFactory.h"
#include "core/ppu.h"
#include "tests/support/inesBuilder.h"

// The shortcuts the CPU and the PPU take past the virtual reads must give exactly
// what the reads give: the PRG page table against cpuRead, and one fetchTile
// against the two fetchPattern calls, side effects included.

namespace {

struct board {
    const char* name;
    uint8_t number;
    uint8_t prgBanks;  // 16 KB
    uint8_t chrBanks;  // 8 KB, 0: CHR RAM
};

const board boards[] = {
    {"NROM 16 KB", 0, 1, 1},   {"NROM 32 KB", 0, 2, 1},   {"NROM CHR RAM", 0, 2, 0},
    {"MMC1", 1, 16, 4},        {"MMC1 512 KB", 1, 32, 2}, {"MMC1 CHR RAM", 1, 8, 0},
    {"UxROM", 2, 8, 0},        {"UxROM 6 banks", 2, 6, 1}, {"CNROM", 3, 2, 4},
    {"CNROM CHR RAM", 3, 1, 0}, {"MMC3", 4, 8, 16},       {"MMC3 CHR RAM", 4, 4, 0},
    {"AxROM", 7, 8, 0},        {"AxROM 16 KB", 7, 1, 1},  {"MMC2", 9, 8, 16},
    {"MMC2 CHR RAM", 9, 8, 0}, {"MMC4", 10, 8, 16},       {"Bandai 16", 16, 16, 32},
    {"Bandai 16 CHR RAM", 16, 8, 0}, {"Bandai 153", 153, 32, 0}, {"Bandai 159", 159, 8, 16},
};

void PrintTo(const board& b, std::ostream* os) { *os << b.name; }

// A fixed stream of register writes that walks every class through its banks.
class writeStream {
public:
    uint16_t address() {
        next();
        // Mostly $8000-$FFFF; the Bandai registers also answer at $6000.
        return static_cast<uint16_t>((state >> 8) % 5 == 0 ? 0x6000 | (state & 0x1FFF) : 0x8000 | (state & 0x7FFF));
    }
    uint8_t value() {
        next();
        return static_cast<uint8_t>(state >> 16);
    }

private:
    void next() { state = state * 1103515245u + 12345u; }
    uint32_t state = 7;
};

class mapperFastPaths : public coreFixture, public ::testing::WithParamInterface<board> {
protected:
    void SetUp() override {
        coreFixture::SetUp();
        const board& b = GetParam();
        ASSERT_TRUE(loadImage(inesBuilder::forMapper(b.number, b.prgBanks, b.chrBanks)));
        ASSERT_NE(gMapper, nullptr);
        // Distinct CHR RAM bytes and tile sources, so a wrong byte or tile shows.
        for (size_t i = 0; i < gCartridge->chrRam.size(); ++i) gCartridge->chrRam[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
        for (size_t i = 0; i < gCartridge->chrRamTileSource.size(); ++i)
            gCartridge->chrRamTileSource[i] = static_cast<int32_t>(i * 5 + 1000);
    }
    void TearDown() override {
        delete gPpu;
        gPpu = nullptr;
        delete gCpu;
        gCpu = nullptr;
        coreFixture::TearDown();
    }

    static std::vector<uint8_t> stateOf(mapper& m) {
        stateWriter out;
        m.saveState(out);
        return out.data;
    }

    // Every page edge and a spread of addresses in between: value and recorded
    // offset through the table equal those of cpuRead, for data and code reads.
    static void expectTableMatchesCpuRead(mapper& m) {
        for (uint32_t a = 0x8000; a <= 0xFFFF; a += 0x1FF) {
            for (uint16_t address : {static_cast<uint16_t>(a), static_cast<uint16_t>(a | 0x1FFF)}) {
                for (bool dataRead : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "address $" << std::hex << address << " data " << dataRead);
                    m.lastPrgOffset = 77;
                    uint8_t value = 0;
                    ASSERT_TRUE(m.prgPageRead(address, dataRead, value));
                    const int32_t tableOffset = m.lastPrgOffset;
                    m.lastPrgOffset = 77;
                    EXPECT_EQ(value, m.cpuRead(address, dataRead));
                    EXPECT_EQ(tableOffset, m.lastPrgOffset);
                }
            }
        }
    }
};

TEST_P(mapperFastPaths, prgTableFollowsEveryWindowChangeAndStateLoad) {
    mapper& m = *gMapper;
    uint8_t value;
    for (uint16_t address : {0x0000, 0x2002, 0x4016, 0x6000, 0x7FFF})
        EXPECT_FALSE(m.prgPageRead(address, true, value)) << "address " << address;
    expectTableMatchesCpuRead(m);

    writeStream writes;
    std::vector<uint8_t> saved;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(testing::Message() << "write " << i);
        const uint16_t address = writes.address();
        m.cpuWrite(address, writes.value());
        if (i % 10 == 0) expectTableMatchesCpuRead(m);
        if (i == 150) saved = stateOf(m);
        if (HasFatalFailure()) return;
    }
    expectTableMatchesCpuRead(m);

    // Back to the saved windows: the table is rebuilt, not read from the file.
    stateReader in(saved.data(), saved.size());
    ASSERT_TRUE(m.loadState(in));
    EXPECT_EQ(stateOf(m), saved);
    expectTableMatchesCpuRead(m);
}

TEST_P(mapperFastPaths, fetchTileEqualsBothPlaneFetches) {
    gPpu = new ppu();
    gCpu = new cpu();
    gPpu->renderingOn = 1;
    // Two objects with the same history: one fetches plane by plane, one by tile.
    mapper& pair = *gMapper;
    std::unique_ptr<mapper> tile(createMapper(GetParam().number));
    ASSERT_NE(tile, nullptr);

    // Aligned tiles of both tables, the MMC2/4 latch tiles, window edges and
    // unaligned addresses whose planes straddle them.
    const uint16_t addresses[] = {0x0000, 0x0010, 0x03F0, 0x07F8, 0x0FD0, 0x0FE0, 0x0FF0, 0x0FF8,
                                  0x1000, 0x13F8, 0x1238, 0x1FD0, 0x1FE0, 0x1FF0, 0x1FF8};
    // Rows 8-15 are the second tile of a tall sprite; larger ones come from
    // sprites out of range.
    std::vector<uint8_t> rows;
    for (int r = 0; r < 16; ++r) rows.push_back(static_cast<uint8_t>(r));
    for (int r : {16, 23, 24, 200, 255}) rows.push_back(static_cast<uint8_t>(r));

    writeStream writes;
    int line = 0;
    int pageReads = 0;
    int tileReads = 0;
    for (int round = 0; round < 8; ++round) {
        gLinks.chrRamMatch = round & 1;
        for (int w = 0; w < 12; ++w) {
            const uint16_t address = writes.address();
            const uint8_t value = writes.value();
            pair.cpuWrite(address, value);
            tile->cpuWrite(address, value);
        }
        ASSERT_EQ(stateOf(pair), stateOf(*tile));
        for (uint16_t address : addresses) {
            for (uint8_t row : rows) {
                SCOPED_TRACE(testing::Message() << "round " << round << " address $" << std::hex << address
                                                << std::dec << " row " << int(row));
                // A new line now and then, so the MMC3 counter clocks, reaches 0 and asks.
                if (row % 8 == 0) gPpu->scanline = static_cast<uint16_t>(++line % 262);
                gCpu->flagI = row & 1;
                uint8_t low[2] = {0x11, 0x11}, high[2] = {0x22, 0x22};
                int32_t tileId[2] = {-5, -5}, chrAddress[2] = {-7, -7};
                uint8_t irqLine[2];

                gCpu->irqLine = 0;
                pair.fetchPattern(address, row, true, low[0], tileId[0], chrAddress[0]);
                pair.fetchPattern(address, row, false, high[0], tileId[0], chrAddress[0]);
                irqLine[0] = gCpu->irqLine;
                gCpu->irqLine = 0;
                tile->fetchTile(address, row, low[1], high[1], tileId[1], chrAddress[1]);
                irqLine[1] = gCpu->irqLine;

                EXPECT_EQ(low[0], low[1]);
                EXPECT_EQ(high[0], high[1]);
                EXPECT_EQ(tileId[0], tileId[1]);
                EXPECT_EQ(chrAddress[0], chrAddress[1]);
                EXPECT_EQ(irqLine[0], irqLine[1]);
                ASSERT_EQ(stateOf(pair), stateOf(*tile));

                // A background row (an aligned tile, row 0-7) read from the CHR pages.
                const uint8_t* page = tile->chrPages[address >> 10];
                if (page && (address & 0xF) == 0 && row < 8) {
                    const uint32_t offset = (address & 0x3FF) + row;
                    EXPECT_EQ(page[offset], low[1]);
                    EXPECT_EQ(page[offset + 8], high[1]);
                    EXPECT_EQ(static_cast<int32_t>((tile->chrPageOffsets[address >> 10] + offset) >> 4), tileId[1]);
                    ++pageReads;
                }
                // Any row, read straight where the class allows it, CHR RAM included.
                uint8_t readLow = 0x33, readHigh = 0x44;
                int32_t readId = -5, readChrAddress = -7;
                if (tile->readTile(address, row, readLow, readHigh, readId, readChrAddress)) {
                    EXPECT_EQ(readLow, low[1]);
                    EXPECT_EQ(readHigh, high[1]);
                    EXPECT_EQ(readId, tileId[1]);
                    EXPECT_EQ(readChrAddress, chrAddress[1]);
                    ++tileReads;
                }
            }
        }
    }
    // CHR ROM is read through the pages on every board whose fetches do nothing but
    // read; MMC2 and MMC4 latch on them and MMC3 counts them.
    const int number = GetParam().number;
    const bool fetchesAct = number == 4 || number == 9 || number == 10;
    EXPECT_EQ(pageReads > 0, !gCartridge->chrRom.empty() && !fetchesAct);
    EXPECT_EQ(tileReads > 0, !fetchesAct);
}
INSTANTIATE_TEST_SUITE_P(everyMapper, mapperFastPaths, ::testing::ValuesIn(boards),
                         [](const ::testing::TestParamInfo<board>& param) {
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
