#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/mappers/mapper0.h"
#include "tests/core/ppuTestBench.h"

namespace {

// What a run leaves behind: the PPU's state part, the console memory it writes and
// the renderer calls (without the PPU's dot at the call, which only stepping moves).
struct runResult {
    std::vector<uint8_t> state;
    std::vector<uint8_t> secondaryOam;
    std::vector<rendererCall> calls;
};

bool sameCalls(const std::vector<rendererCall>& a, const std::vector<rendererCall>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].what != b[i].what || a[i].line != b[i].line || a[i].at != b[i].at || a[i].slot != b[i].slot)
            return false;
    return true;
}

class ppuCatchUp : public ppuFixture {
protected:
    // A busy scene: a patterned background scrolled by 3 pixels, sprite 0 over it,
    // eleven sprites sharing lines 40-55 (an overflow), sprites at the right edge.
    void buildScene(bool tall) {
        for (int t = 0; t < 512; ++t)
            for (int row = 0; row < 16; ++row) gCartridge->chrRam[t * 16 + row] = static_cast<uint8_t>(t * 7 + row * 13);
        for (int i = 0; i < 0x3C0; ++i) gSysMemory->nametableTiles[0][i] = static_cast<uint8_t>(i * 5);
        for (int i = 0; i < 0x40; ++i) gSysMemory->attributeTables[0][i] = static_cast<uint8_t>(i * 37);
        clearOam();
        setSprite(0, 20, 3, 0x40, 30);
        for (int i = 1; i < 12; ++i) setSprite(i, 40, static_cast<uint8_t>(i), static_cast<uint8_t>(i << 5), static_cast<uint8_t>(i * 20));
        setSprite(12, 100, 9, 0x80, 250);
        setSprite(13, 239, 10, 0, 0);
        p->writeControl(tall ? 0x20 : 0x08);
        p->writeMask(0x1E);
        // Tall scenes start on rows 30 and 31, whose tiles come from the attribute bytes.
        p->writeScroll(3);
        p->writeScroll(tall ? 244 : 0);
    }

    // Runs two frames from a copy of the start, by single dots or by catch-ups of `chunk`.
    runResult run(const sysMemory& start, uint32_t chunk, bool drawn = true) {
        std::memcpy(gSysMemory, &start, sizeof(sysMemory));
        ppu copy = *p;
        gPpu = &copy;
        recordingRenderer picture;
        gRenderer = drawn ? &picture : nullptr;
        const uint32_t end = copy.dotCounter + 2 * 89342;
        if (chunk == 1) {
            while (copy.dotCounter < end) copy.stepDot();
        } else {
            while (copy.dotCounter < end) copy.catchUp(std::min(end, copy.dotCounter + chunk));
        }
        gRenderer = nullptr;
        gPpu = p;
        runResult result;
        stateWriter out;
        copy.saveState(out);
        result.state = out.data;
        result.secondaryOam.assign(gSysMemory->secondaryOam, gSysMemory->secondaryOam + 32);
        result.calls = picture.calls;
        return result;
    }
};

TEST_F(ppuCatchUp, wholeLinesComputeWhatSingleDotsDo) {
    for (bool tall : {false, true}) {
        buildScene(tall);
        stepTo(261, 0);
        sysMemory start;
        std::memcpy(&start, gSysMemory, sizeof(sysMemory));
        const runResult reference = run(start, 1);
        ASSERT_GT(reference.calls.size(), 2u * 240 * 33);
        for (uint32_t chunk : {7u, 341u, 341u * 3 + 17, 89342u, 2u * 89342}) {
            SCOPED_TRACE(testing::Message() << "tall " << tall << ", chunk " << chunk);
            const runResult r = run(start, chunk);
            EXPECT_EQ(r.state, reference.state);
            EXPECT_EQ(r.secondaryOam, reference.secondaryOam);
            EXPECT_TRUE(sameCalls(r.calls, reference.calls));
        }
        // With nothing drawing, the same state.
        const runResult undrawn = run(start, 89342, false);
        EXPECT_EQ(undrawn.state, reference.state);
        EXPECT_EQ(undrawn.secondaryOam, reference.secondaryOam);
    }
}

// The pass leaves the PPU behind until a dot the CPU sees without asking.
TEST_F(ppuCatchUp, advanceRunsOnlyPastTheFrameEndVblankAndTheMappersQuietDots) {
    stepTo(238, 0);
    const uint32_t lineStart = p->dotCounter;
    p->advance(lineStart + 341 + 340);  // up to dot 340 of line 239, not past it
    EXPECT_EQ(p->dotCounter, lineStart);
    p->advance(lineStart + 341 + 341);  // runs the wrap into line 240
    EXPECT_EQ(p->scanline, 240);
    EXPECT_EQ(p->frameComplete, 1);

    p->writeControl(0x80);
    const uint32_t vblankDot = p->dotCounter + 340;
    p->advance(vblankDot);
    EXPECT_EQ(p->nmiPending, 0);
    EXPECT_EQ(p->dot, 0);
    p->advance(vblankDot + 1);
    EXPECT_EQ(p->nmiPending, 1);

    p->advance(p->dotCounter + 5);
    EXPECT_EQ(p->dot, 0);
    p->sync();
    EXPECT_EQ(p->dot, 5);

    // A mapper whose fetches may raise the IRQ within 20 dots keeps the PPU that close.
    struct irqSoon : mapper0 {
        uint32_t quietFetchDots() const override { return 20; }
    } soon;
    mapper* cartridgeMapper = gMapper;
    gMapper = &soon;
    p->settle();
    p->advance(p->dotCounter + 20);
    EXPECT_EQ(p->dot, 5);
    p->advance(p->dotCounter + 21);
    EXPECT_EQ(p->dot, 26);
    gMapper = cartridgeMapper;
}

}  // namespace
