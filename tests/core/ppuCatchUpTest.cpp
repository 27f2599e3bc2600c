#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/mapper.h"
#include "core/mappers/mapper0.h"
#include "tests/core/ppuTestBench.h"

namespace {

// What a run leaves behind: the PPU's state part, the console memory it writes, the
// renderer calls (without the PPU's dot at the call, which only stepping moves) and
// the value of each read the run made.
struct runResult {
    std::vector<uint8_t> state;
    std::vector<uint8_t> secondaryOam;
    std::vector<rendererCall> calls;
    std::vector<uint8_t> reads;
    std::vector<uint8_t> ahead;  // per read, 1 when it was answered with the PPU left behind
};

bool sameCalls(const std::vector<rendererCall>& a, const std::vector<rendererCall>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].what != b[i].what || a[i].line != b[i].line || a[i].at != b[i].at || a[i].slot != b[i].slot ||
            a[i].seen != b[i].seen)
            return false;
    return true;
}

void expectSameRuns(const runResult& r, const runResult& reference) {
    EXPECT_EQ(r.state, reference.state);
    EXPECT_EQ(r.secondaryOam, reference.secondaryOam);
    EXPECT_TRUE(sameCalls(r.calls, reference.calls));
    ASSERT_EQ(r.reads.size(), reference.reads.size());
    for (size_t i = 0; i < r.reads.size(); ++i) {
        if (r.reads[i] == reference.reads[i]) continue;
        ADD_FAILURE() << "read " << i << " gave " << int(r.reads[i]) << ", stepping " << int(reference.reads[i]);
        break;
    }
}

// One CPU access at a dot counted from the run's start: a read, or a write of value;
// or, with `load` set, a change to the PPU as a state load makes it (synced first).
struct access {
    uint32_t at;
    uint16_t address;
    int value = -1;
    void (*load)(ppu&) = nullptr;
};

constexpr uint32_t lineDots = 341;
// Scripted runs start at dot 0 of line 200 and go through vblank and the pre-render
// line to the end of line 129.
constexpr uint16_t firstLine = 200;
constexpr uint32_t runDots = (262 - firstLine + 130) * lineDots;

// The run offset of (line, dot), line 200 onwards.
uint32_t offsetOf(uint16_t line, uint16_t dot) { return (line + 262 - firstLine) % 262 * lineDots + dot; }

// Status reads every `step` dots from `first` on, as a polling loop makes them.
std::vector<access> polls(uint32_t first, uint32_t step, uint32_t dots = runDots) {
    std::vector<access> script;
    for (uint32_t at = first; at < dots; at += step) script.push_back({at, 0x2002});
    return script;
}

class ppuCatchUp : public ppuFixture {
protected:
    // A busy scene: a patterned background scrolled by 3 pixels, sprite 0 over it,
    // eleven sprites sharing lines 40-55 (an overflow), sprites at the right edge,
    // two sprites at one X.
    void buildScene(bool tall) {
        if (gCartridge->chrBanks == 0)
            for (int t = 0; t < 512; ++t)
                for (int row = 0; row < 16; ++row)
                    gCartridge->chrRam[t * 16 + row] = static_cast<uint8_t>(t * 7 + row * 13 + (t >> 8) * 101);
        for (int i = 0; i < 0x3C0; ++i) gSysMemory->nametableTiles[0][i] = static_cast<uint8_t>(i * 5);
        for (int i = 0; i < 0x40; ++i) gSysMemory->attributeTables[0][i] = static_cast<uint8_t>(i * 37);
        clearOam();
        setSprite(0, 20, 3, 0x40, 30);
        for (int i = 1; i < 12; ++i) setSprite(i, 40, static_cast<uint8_t>(i), static_cast<uint8_t>(i << 5), static_cast<uint8_t>(i * 20));
        setSprite(12, 100, 9, 0x80, 250);
        setSprite(13, 239, 10, 0, 0);
        setSprite(14, 60, 11, 0, 77);
        setSprite(15, 60, 12, 0x40, 77);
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
        return finish(copy, picture);
    }

    runResult finish(ppu& copy, const recordingRenderer& picture) {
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

    // The start of a scripted run: the console memory and the mapper's state part.
    struct startPoint {
        sysMemory memory;
        std::vector<uint8_t> mapperState;
    };
    void capture(startPoint& start) {
        std::memcpy(&start.memory, gSysMemory, sizeof(sysMemory));
        stateWriter out;
        gMapper->saveState(out);
        start.mapperState = out.data;
    }

    // Makes the script's accesses through the bus, as the CPU would: stepping, the PPU
    // first steps to each access's dot; otherwise each access's dot is handed over as
    // the pass does and the PPU runs only as the bus and its events ask.
    runResult runScript(const startPoint& start, const std::vector<access>& script, bool stepping, bool drawn = true,
                        uint32_t dots = runDots) {
        std::memcpy(gSysMemory, &start.memory, sizeof(sysMemory));
        stateReader in(start.mapperState.data(), start.mapperState.size());
        EXPECT_TRUE(gMapper->loadState(in));
        ppu copy = *p;
        gPpu = &copy;
        recordingRenderer picture;
        gRenderer = drawn ? &picture : nullptr;
        const uint32_t base = copy.dotCounter;
        std::vector<uint8_t> reads, ahead;
        for (const access& a : script) {
            const uint32_t at = base + a.at;
            if (stepping) {
                while (copy.dotCounter < at) copy.stepDot();
            } else {
                copy.advance(at);
            }
            if (a.load) {
                copy.sync();
                a.load(copy);
            } else if (a.value < 0) {
                reads.push_back(cpuBusRead(a.address));
                ahead.push_back(copy.dotCounter < at);
            } else {
                cpuBusWrite(a.address, static_cast<uint8_t>(a.value));
            }
        }
        if (stepping) {
            while (copy.dotCounter < base + dots) copy.stepDot();
        } else {
            copy.advance(base + dots);
            copy.sync();
        }
        runResult result = finish(copy, picture);
        result.reads = reads;
        result.ahead = ahead;
        return result;
    }

    void fillTable(int table, uint8_t tile) {
        std::memset(gSysMemory->nametableTiles[table], tile, sizeof gSysMemory->nametableTiles[table]);
        std::memset(gSysMemory->attributeTables[table], 0, sizeof gSysMemory->attributeTables[table]);
    }
    // Sprite 0 at Y 50 on a solid background, the rest of OAM off screen. Tiles (in
    // both pattern tables): 1 solid, 2 empty, 3 only pixel 0, 4 only pixel 7.
    void singleSprite(uint8_t tile, uint8_t attributes, uint8_t x, uint8_t mask) {
        const uint8_t rows[] = {0xFF, 0x00, 0x80, 0x01};
        for (int base : {0, 256})
            for (int i = 0; i < 4; ++i) setTile(static_cast<uint16_t>((base + 1 + i) * 16), rows[i], 0);
        fillTable(0, 1);
        fillTable(1, 1);
        clearOam();
        setSprite(0, 50, tile, attributes, x);
        p->writeControl(0x00);
        p->writeMask(mask);
        p->writeScroll(0);
        p->writeScroll(0);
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

// A scene for the polling runs: memory set up on the current cartridge, the line of
// sprite 0's first row, and where stepping raises the hit (line 0xFFFF: never).
struct pollScene {
    std::string name;
    std::function<void()> build;
    uint16_t spriteLine;
    uint16_t hitLine, hitDot;
};

// Register writes around sprite 0's first rows, each between polls: the mask, the
// scroll, the address, the control, OAM, data-port accesses and a bank switch.
std::vector<access> midLineWrites(uint16_t line, uint8_t ctrl, uint8_t mask) {
    auto at = [line](int lines, uint16_t dot) { return offsetOf(static_cast<uint16_t>(line + lines), dot); };
    return {
        {at(0, 2), 0x2001, mask & ~0x10},
        {at(0, 40), 0x2001, mask},
        {at(1, 60), 0x2005, 0x13},
        {at(1, 61), 0x2005, 0x00},
        {at(2, 100), 0x2006, 0x21},
        {at(2, 103), 0x2006, 0x08},
        // Dots 151 and 263 fetch a high plane: the write comes between its two planes.
        {at(3, 151), 0x2000, ctrl ^ 0x10},
        {at(3, 263), 0x2000, ctrl ^ 0x18},
        {at(4, 5), 0x2003, 0x00},
        {at(4, 9), 0x2004, line + 10},
        {at(5, 77), 0x2007},
        {at(5, 90), 0x2007, 0x55},
        {at(6, 120), 0x8000, 1},
        {at(7, 120), 0x8000, 0},
        {at(8, 200), 0x2004},
        {at(9, 30), 0x2001, mask & ~0x08},
        {at(9, 31), 0x2001, mask},
    };
}

// Status polls at every dot and at loop-like intervals, alone and between register
// writes, give what stepping every dot gives: the flags each read sees, the state,
// the secondary OAM and the renderer calls with the PPU as each call sees it.
TEST_F(ppuCatchUp, statusPollsSeeWhatSingleDotsShow) {
    auto single = [this](uint8_t tile, uint8_t attributes, uint8_t x, uint8_t mask) {
        return [=] { singleSprite(tile, attributes, x, mask); };
    };
    // Table 0 empty, table 1 solid, fine X 3, a solid sprite 0.
    auto scrolled = [this](uint8_t coarseX, uint8_t x) {
        return [=] {
            singleSprite(1, 0, x, 0x1E);
            fillTable(0, 2);
            p->writeScroll(static_cast<uint8_t>(coarseX * 8 + 3));
            p->writeScroll(0);
        };
    };
    const uint16_t never = 0xFFFF;
    std::vector<pollScene> scenes = {
        {"busy", [this] { buildScene(false); }, 21, 21, 31},
        {"busy 8x16", [this] { buildScene(true); }, 21, 21, 30},
        {"hit at dot 0", single(3, 0, 0, 0x1E), 51, 51, 0},
        {"hit at dot 254", single(3, 0, 254, 0x1E), 51, 51, 254},
        {"no hit at dot 255", single(4, 0, 248, 0x1E), 51, never, 0},
        {"left sprite column hidden", single(1, 0, 0, 0x1A), 51, never, 0},
        {"left background column hidden", single(1, 0, 4, 0x1C), 51, 51, 8},
        {"behind the background", single(3, 0x20, 100, 0x1E), 51, 51, 100},
        {"flipped", single(3, 0x40, 100, 0x1E), 51, 51, 107},
        {"8x16, lower half",
         [=] {
             singleSprite(2, 0, 60, 0x1E);
             setSprite(0, 50, 0x02, 0, 60);  // tiles 2 (empty) over 3 (pixel 0)
             p->writeControl(0x20);
         },
         51, 59, 60},
        // Coarse X 30: columns 0 and 1 (fetched the line before) are the last tiles of
        // the empty table 0, the rest come from the solid table 1.
        {"across the name tables", scrolled(30, 8), 51, 51, 13},
        // Coarse X 10: column 22 is the first tile of table 1.
        {"wrapping into the next name table", scrolled(10, 168), 51, 51, 173},
        // Nine sprites on line 101 overflow; eight with the next sprite's tile byte in
        // range overflow through the search bug.
        {"overflow",
         [=] {
             singleSprite(3, 0, 100, 0x1E);
             for (int i = 1; i <= 9; ++i) setSprite(i, 100, 1, 0, static_cast<uint8_t>(i * 20));
         },
         51, 51, 100},
        {"overflow search bug",
         [=] {
             singleSprite(3, 0, 100, 0x1E);
             for (int i = 1; i <= 8; ++i) setSprite(i, 100, 1, 0, static_cast<uint8_t>(i * 20));
             setSprite(10, 0xF8, 101, 0, 0);
         },
         51, 51, 100},
    };

    struct cartridgeCase {
        const char* name;
        inesBuilder image;
        bool readAhead;  // its background rows can be read before their fetches
    };
    // CHR RAM, CHR ROM read through its pages in 8, 4 and 1 KB banks (bank switches at
    // $8000), and a mapper whose fetches act on it, so that nothing can be read ahead.
    const cartridgeCase cartridges[] = {
        {"CHR RAM", inesBuilder(1, 0, 1), true},
        {"mapper 3", inesBuilder::forMapper(3, 1, 2, 1), true},
        {"mapper 1", inesBuilder::forMapper(1, 2, 2, 1), true},
        {"mapper 16", inesBuilder::forMapper(16, 2, 2, 1), true},
        {"mapper 4", inesBuilder::forMapper(4, 2, 2, 1), false},
    };
    for (const cartridgeCase& cart : cartridges) {
        inesBuilder image = cart.image;
        for (size_t i = 0; i < image.chr.size(); ++i)
            image.chr[i] = static_cast<uint8_t>((i >> 4) * 7 + (i & 15) * 13 + (i >> 12) * 101);
        ASSERT_TRUE(loadImage(image));
        const bool chrRam = gCartridge->chrBanks == 0;
        for (const pollScene& scene : scenes) {
            // The precise scenes need tiles of their own, in CHR RAM only.
            const bool busy = scene.name.compare(0, 4, "busy") == 0;
            if (!chrRam && !busy) continue;
            SCOPED_TRACE(std::string(cart.name) + ", " + scene.name);
            p->reset();
            scene.build();
            stepTo(firstLine, 0);
            startPoint start;
            capture(start);

            const std::vector<access> everyDotPolls = polls(1, 1);
            const runResult everyDot = runScript(start, everyDotPolls, true);
            // The scene is what it says: the first read after the pre-render line's
            // clearing that sees the hit follows its dot (read i comes after dot i).
            const auto hit = std::find_if(everyDot.reads.begin() + offsetOf(261, 0), everyDot.reads.end(),
                                          [](uint8_t status) { return status & 0x40; });
            if (chrRam && scene.hitLine == never) {
                EXPECT_EQ(hit, everyDot.reads.end());
            } else if (chrRam) {
                ASSERT_NE(hit, everyDot.reads.end());
                EXPECT_EQ(static_cast<uint32_t>(hit - everyDot.reads.begin()), offsetOf(scene.hitLine, scene.hitDot));
            }

            std::vector<access> withWrites = polls(3, 21);
            const std::vector<access> writes =
                midLineWrites(scene.spriteLine, p->ctrl, p->mask);
            withWrites.insert(withWrites.end(), writes.begin(), writes.end());
            std::stable_sort(withWrites.begin(), withWrites.end(),
                             [](const access& a, const access& b) { return a.at < b.at; });
            // Polls at every dot, a BIT/BVC loop's 7 cycles in two phases, one poll a
            // line drifting by a dot, and polls between writes. The precise scenes take
            // the first, one loop phase and the writes.
            struct script {
                std::vector<access> accesses;
                bool pollsAhead;  // most reads find their line forecast
            };
            std::vector<script> scripts = {{everyDotPolls, true}, {polls(13, 21), true}, {withWrites, false}};
            if (busy) {
                scripts.push_back({polls(0, 21), true});
                scripts.push_back({polls(5, 342), false});
            }
            for (size_t k = 0; k < scripts.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "script " << k);
                const runResult reference = k == 0 ? everyDot : runScript(start, scripts[k].accesses, true);
                const runResult lazy = runScript(start, scripts[k].accesses, false);
                expectSameRuns(lazy, reference);
                if (cart.readAhead && scripts[k].pollsAhead) {
                    EXPECT_GT(static_cast<size_t>(std::count(lazy.ahead.begin(), lazy.ahead.end(), 1)), lazy.reads.size() / 2);
                }
                // On sprite 0's first line, where the forecast reads the background
                // under it ahead of its fetches, so do the reads at every dot.
                if (cart.readAhead && k == 0) {
                    const auto line = lazy.ahead.begin() + offsetOf(scene.spriteLine, 0);  // read i at dot i + 1
                    EXPECT_GT(std::count(line, line + 340, 1), 300);
                }
            }
            if (busy) {
                const runResult undrawn = runScript(start, scripts[1].accesses, false, false);
                expectSameRuns(undrawn, runScript(start, scripts[1].accesses, true, false));
            }
        }
    }
}

// States a state file can bring though running never makes them: the polls and the
// dot groups give what stepping gives from them too.
TEST_F(ppuCatchUp, unusualLineStartsRunAsSingleDotsDo) {
    struct pokedCase {
        const char* name;
        uint16_t line;
        std::function<void()> poke;
        bool hitOnTheLine;
    };
    const pokedCase cases[] = {
        // Line 0's dot 0 drops last frame's hit record, so sprite 0 hits on it.
        {"hit recorded last frame", 0,
         [this] {
             const uint8_t entry[4] = {0, 3, 0, 40};
             std::memcpy(gSysMemory->secondaryOam, entry, 4);
             p->sprite0ThisLine = 1;
             p->spriteRows[0] = 0;
             p->spritePatterns[0][0] = 0x80;
             p->spritePatterns[0][1] = 0;
             p->sprite0Hit = 0;
             p->sprite0HitThisFrame = 1;
         },
         true},
        // Only column 0 fetched before the line, fine X 5: sprite 0's pixel at dot 6
        // lies over column 1 just after the line's first fetch replaced its low plane
        // with the empty tile's.
        {"one column fetched", 10,
         [this] {
             p->fetchColumn = 1;
             p->fineX = 5;
             gSysMemory->nametableTiles[0][0x22] = 2;
         },
         false},
    };
    for (const pokedCase& c : cases) {
        SCOPED_TRACE(c.name);
        p->reset();
        singleSprite(3, 0, 6, 0x1E);
        setSprite(0, 9, 3, 0, 6);
        stepTo(c.line, 0);
        c.poke();
        startPoint start;
        capture(start);
        const uint32_t dots = 3 * lineDots;
        const runResult everyDot = runScript(start, polls(1, 1, dots), true, true, dots);
        const auto lineEnd = everyDot.reads.begin() + lineDots;
        EXPECT_EQ(std::any_of(everyDot.reads.begin(), lineEnd, [](uint8_t status) { return status & 0x40; }),
                  c.hitOnTheLine);
        expectSameRuns(runScript(start, polls(1, 1, dots), false, true, dots), everyDot);
        expectSameRuns(runScript(start, polls(0, 21, dots), false, true, dots),
                       runScript(start, polls(0, 21, dots), true, true, dots));
    }
}

// CHR RAM written between the rows that show it: the rows the catch-ups read after the
// writes and the polls that read sprite 0's background ahead see the new data, with the
// tile ids the writes recorded, as stepping shows, on each board that reads its CHR-RAM
// rows directly.
TEST_F(ppuCatchUp, chrRamWrittenMidFrameIsSeenByTheRowsAfter) {
    const uint16_t tileAddress = 0x0010;  // tile 1, everywhere in both name tables
    const uint8_t oldRow = 0x00, newLow = 0xF0, newHigh = 0x3C;
    const uint16_t spriteLine = 100;
    const int32_t source = 0x4560;  // where the writes' data was last read in PRG ROM
    // Rendering off in line 60's blanking, tile 1 rewritten, the address back at the
    // first name table, rendering on from line 63's prefetches.
    std::vector<access> writes = {{offsetOf(60, 258), 0x2001, 0x00},
                                  {offsetOf(60, 270), 0, -1, [](ppu&) { gMapper->lastPrgOffset = source; }},
                                  {offsetOf(60, 280), 0x2006, 0x00},
                                  {offsetOf(60, 292), 0x2006, tileAddress}};
    for (int i = 0; i < 16; ++i)
        writes.push_back({offsetOf(61, static_cast<uint16_t>(12 * i + 4)), 0x2007, i < 8 ? newLow : newHigh});
    writes.push_back({offsetOf(62, 100), 0x2006, 0x20});
    writes.push_back({offsetOf(62, 112), 0x2006, 0x00});
    writes.push_back({offsetOf(63, 316), 0x2001, 0x1E});
    std::vector<access> withPolls = polls(3, 21);
    withPolls.insert(withPolls.end(), writes.begin(), writes.end());
    std::stable_sort(withPolls.begin(), withPolls.end(), [](const access& a, const access& b) { return a.at < b.at; });

    const struct {
        const char* name;
        inesBuilder image;
    } boards[] = {
        {"NROM", inesBuilder(1, 0, 1)},
        {"UxROM", inesBuilder::forMapper(2, 2, 0, 1)},
        {"MMC1", inesBuilder::forMapper(1, 2, 0, 1)},
    };
    for (const auto& board : boards) {
        ASSERT_TRUE(loadImage(board.image));
        ASSERT_NE(gMapper->chrRamRows, nullptr);
        for (bool match : {false, true}) {
            for (const std::vector<access>* script : {&writes, &withPolls}) {
                SCOPED_TRACE(testing::Message() << board.name << ", tiles matched " << match << ", polls "
                                                << (script == &withPolls));
                gLinks.chrRamMatch = match;
                // An empty tile 1 under sprite 0 (tile 3, its pixel 0): it hits only once
                // the tile is rewritten.
                p->reset();
                singleSprite(3, 0, 100, 0x1E);
                setTile(tileAddress, oldRow, oldRow);
                setSprite(0, spriteLine, 3, 0, 100);
                stepTo(firstLine, 0);
                startPoint start;
                capture(start);
                const auto runFromStart = [&](bool stepping) {
                    setTile(tileAddress, oldRow, oldRow);
                    std::fill(gCartridge->chrRamTileSource.begin(), gCartridge->chrRamTileSource.end(), -1);
                    return runScript(start, *script, stepping);
                };
                const runResult reference = runFromStart(true);
                ASSERT_EQ(gCartridge->chrRam[tileAddress], newLow);
                ASSERT_EQ(gCartridge->chrRam[tileAddress + 8], newHigh);
                ASSERT_EQ(gCartridge->chrRamTileSource[1], source >> 4);
                expectSameRuns(runFromStart(false), reference);
                // Lines 40 and 64 show the same row of tile 1, before and after the writes.
                const auto tileCall = [&](uint16_t line) {
                    return std::find_if(reference.calls.begin(), reference.calls.end(), [&](const rendererCall& c) {
                        return c.what == rendererCall::tile && c.line == line && c.at == 5;
                    });
                };
                ASSERT_NE(tileCall(40), reference.calls.end());
                ASSERT_NE(tileCall(64), reference.calls.end());
                EXPECT_NE(tileCall(40)->seen, tileCall(64)->seen);
                if (script == &withPolls) {
                    const auto hit = std::find_if(reference.reads.begin(), reference.reads.end(),
                                                  [](uint8_t status) { return status & 0x40; });
                    EXPECT_NE(hit, reference.reads.end());
                }
            }
        }
    }
}

// A state loaded between two polls leaves vblank set on a visible line: the next read
// sees it and clears it, as stepping shows.
TEST_F(ppuCatchUp, vblankLoadedBetweenPollsIsSeenOnce) {
    singleSprite(3, 0, 100, 0x1E);
    stepTo(9, 300);
    startPoint start;
    capture(start);
    std::vector<access> script = polls(40, 21, 4 * lineDots);
    // At dot 0 of line 10, right after a poll on line 9.
    script.insert(script.begin() + 1, {41, 0, -1, [](ppu& loaded) { loaded.vblank = loaded.vblankPrev = 1; }});
    const runResult reference = runScript(start, script, true, true, 4 * lineDots);
    EXPECT_EQ(std::count_if(reference.reads.begin(), reference.reads.end(),
                            [](uint8_t status) { return status & 0x80; }),
              1);
    expectSameRuns(runScript(start, script, false, true, 4 * lineDots), reference);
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
