// Small programs that do what real games do where the core once went wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/gameSession.h"
#include "core/mappers/mapper1.h"
#include "tests/support/fixtureGame.h"

namespace {

class realGameFaults : public fixtureGame {
protected:
    // Saves at four frame ends and loads each save back.
    void expectOwnStatesLoad() {
        for (int frame = 0; frame < 4; ++frame) {
            ASSERT_TRUE(runFrames(1));
            const std::vector<uint8_t> saved = captureGameState();
            EXPECT_TRUE(restoreGameState(saved.data(), saved.size())) << "the game's own state at frame end " << frame;
        }
    }
};

// Opcodes that assemblers' and compilers' libraries use: run as one-byte no-ops, their
// operands would run as code.
TEST_F(realGameFaults, undocumentedOpcodesRunWithTheirOperands) {
    inesBuilder image(1, 1);
    placeProgram(image, 0xC000, {
        0xA9, 0x00, 0x85, 0x10,        // lda #0, sta $10: pointer $0300
        0xA9, 0x03, 0x85, 0x11,        // lda #3, sta $11
        0xA9, 0x5A, 0x8D, 0x05, 0x03,  // lda #$5a, sta $0305
        0xA0, 0x05,                    // ldy #5
        0xB3, 0x10,                    // lax ($10),y: A = X = $5a
        0x85, 0x20, 0x86, 0x21,        // sta $20, stx $21
        0xA9, 0xF0,                    // lda #$f0
        0xCB, 0x10,                    // axs #$10: X = ($f0 & $5a) - $10 = $40
        0x86, 0x22,                    // stx $22
        0xA9, 0xE7,                    // lda #$e7
        0x4B, 0x3C,                    // alr #$3c: A = ($e7 & $3c) >> 1 = $12
        0x85, 0x23,                    // sta $23
        0xA9, 0x81, 0x8D, 0x01, 0x03,  // lda #$81, sta $0301
        0xA2, 0x01, 0x38,              // ldx #1, sec
        0xA9, 0x10,                    // lda #$10
        0x7F, 0x00, 0x03,              // rra $0300,x: $0301 = $c0, A = $10 + $c0 + 1
        0x85, 0x24,                    // sta $24
        0xAD, 0x01, 0x03, 0x85, 0x25,  // lda $0301, sta $25
        0x4C, 0x35, 0xC0,              // done ($c035): jmp done
    });
    ASSERT_TRUE(start(image));
    ASSERT_TRUE(runTo(0xC035, 200));
    const uint8_t expected[] = {0x5A, 0x5A, 0x40, 0x12, 0xD1, 0xC0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gSysMemory->ram[0x20 + i], expected[i]) << "at $" << std::hex << 0x20 + i;
}

// The serial port's reset as a widely used template writes it before every register
// value: INC on a ROM byte that holds $FF, then five stores. The board takes INC's
// first write, the old $FF (a reset), and ignores the second on the next cycle.
TEST_F(realGameFaults, mmc1ResetByIncrementKeepsEveryRegisterWriteAligned) {
    inesBuilder image = inesBuilder::forMapper(1, 8, 0);
    placeProgram(image, 0xC000, {
        0x78, 0xA0, 0x00, 0x84, 0x00,        // sei, ldy #0, sty $00
        0xA9, 0x80, 0x85, 0x01,              // the control register at $8000
        0xA9, 0x1E, 0x20, 0x50, 0xC0,        //   lda #$1e, jsr write
        0xA9, 0xA0, 0x85, 0x01,              // CHR bank 0 at $A000
        0xA9, 0x03, 0x20, 0x50, 0xC0,        //   lda #3, jsr write
        0xA9, 0xC0, 0x85, 0x01,              // CHR bank 1 at $C000
        0xA9, 0x05, 0x20, 0x50, 0xC0,        //   lda #5, jsr write
        0xA9, 0xE0, 0x85, 0x01,              // the PRG bank at $E000
        0xA9, 0x06, 0x20, 0x50, 0xC0,        //   lda #6, jsr write
        0xAD, 0x00, 0x80, 0x85, 0x10,        // lda $8000, sta $10: bank 6's tag
        0xA9, 0x02, 0x20, 0x50, 0xC0,        // lda #2, jsr write
        0xAD, 0x00, 0x80, 0x85, 0x11,        // lda $8000, sta $11: bank 2's tag
        0x4C, 0x38, 0xC0,                    // done ($c038): jmp done
    });
    placeCode(image, 0xC050, {
        0xEE, 0xF0, 0xFF,                    // write: inc $fff0 (holds $ff)
        0x91, 0x00, 0x4A, 0x91, 0x00, 0x4A,  // five bits, low bit first, to ($00),y
        0x91, 0x00, 0x4A, 0x91, 0x00, 0x4A,
        0x91, 0x00, 0x60,                    // rts
    });
    placeCode(image, 0xFFF0, {0xFF});
    ASSERT_TRUE(start(image));
    ASSERT_TRUE(runTo(0xC038, 2000)) << "the program left its code; pc $" << std::hex << gCpu->pc;
    const mapper1& board = dynamic_cast<const mapper1&>(*gMapper);
    EXPECT_EQ(board.regs.registers[0], 0x1E);
    EXPECT_EQ(board.regs.registers[1], 0x03);
    EXPECT_EQ(board.regs.registers[2], 0x05);
    EXPECT_EQ(board.regs.registers[3], 0x02);
    EXPECT_EQ(gSysMemory->ram[0x10], 6 * 16);
    EXPECT_EQ(gSysMemory->ram[0x11], 2 * 16);
    EXPECT_EQ(gCartridge->prgRom[gCartridge->prgRom.size() - 0x10], 0xFF) << "ROM is never written";
}

// Pitch slides: a sweep with register value p changes the period every p + 1 half
// frames. The pulse's length counter counts the half frames between changes.
TEST_F(realGameFaults, sweepChangesThePeriodEveryRegisterValuePlusOneHalfFrames) {
    for (uint8_t value : {0, 1, 3, 7}) {
        SCOPED_TRACE(testing::Message() << "sweep period value " << int(value));
        inesBuilder image(1, 1);
        const uint8_t sweep = static_cast<uint8_t>(0x80 | value << 4 | 3);  // enabled, shift 3, up
        placeProgram(image, 0xC000, {
            0xA9, 0x40, 0x8D, 0x17, 0x40,   // lda #$40, sta $4017: four steps, no IRQ
            0xA9, 0x01, 0x8D, 0x15, 0x40,   // lda #1, sta $4015: pulse 1 on
            0xA9, 0x9F, 0x8D, 0x00, 0x40,   // lda #$9f, sta $4000: the length counts
            0xA9, sweep, 0x8D, 0x01, 0x40,  // lda #sweep, sta $4001
            0xA9, 0x00, 0x8D, 0x02, 0x40,   // lda #0, sta $4002
            0xA9, 0x09, 0x8D, 0x03, 0x40,   // lda #9, sta $4003: period $100, length 254
            0x4C, 0x1E, 0xC0,               // jmp self
        });
        ASSERT_TRUE(start(image));
        std::vector<int> changeLengths;
        uint16_t period = 0;
        for (int passes = 0; passes < 3000000 && changeLengths.size() < 4; ++passes) {
            pass();
            gApu->sync();
            if (gApu->pulse1Period != period) {
                if (period >= 0x100) changeLengths.push_back(gApu->pulse1Length.length);
                period = gApu->pulse1Period;
            }
        }
        ASSERT_EQ(changeLengths.size(), 4u);
        for (size_t i = 1; i < changeLengths.size(); ++i)
            EXPECT_EQ(changeLengths[i - 1] - changeLengths[i], value + 1) << "between changes " << i << " and " << i + 1;
    }
}

std::vector<std::string>& loggedLines() {
    static std::vector<std::string> lines;
    return lines;
}

// A program that reaches an opcode that halts the console, or a ROM of nothing but $FF
// (blank or badly dumped areas): frames end all the same, and a halted CPU takes no NMI.
TEST_F(realGameFaults, framesEndWhenTheCpuHalts) {
    gLinks.writeLog = [](const std::string& line) { loggedLines().push_back(line); };
    inesBuilder halting(1, 1);
    placeProgram(halting, 0xC000, {0xA9, 0x80, 0x8D, 0x00, 0x20, 0x02});  // NMI on, then $02
    placeCode(halting, 0xC010, {0xE6, 0x40, 0x40});                       // nmi: inc $40, rti
    placeCode(halting, 0xFFFA, {0x10, 0xC0});
    inesBuilder blank(1, 1);
    std::fill(blank.prg.begin(), blank.prg.end(), 0xFF);
    for (const inesBuilder* image : {&halting, &blank}) {
        loggedLines().clear();
        ASSERT_TRUE(start(*image));
        ASSERT_TRUE(runFrames(3));
        EXPECT_EQ(gSysMemory->ram[0x40], 0) << "no NMI taken";
    }
    ASSERT_TRUE(start(halting));
    loggedLines().clear();
    ASSERT_TRUE(runFrames(3));
    EXPECT_EQ(loggedLines(), std::vector<std::string>{"CPU halted at $C005"});
}

// Sprites all down the screen (entry n: Y, tile, attributes and X all 16n + 4i), NMI
// and rendering on; the NMI handler at $C040 is the test's own.
inesBuilder spritesEverywhere() {
    inesBuilder image(1, 1);
    placeProgram(image, 0xC000, {
        0x78, 0xA2, 0xFF, 0x9A, 0xA2, 0x00,  // sei, ldx #$ff, txs, ldx #0
        0x8A, 0x0A, 0x0A, 0x9D, 0x00, 0x02,  // fill: txa, asl, asl, sta $0200,x
        0xE8, 0xD0, 0xF7,                    // inx, bne fill
        0xA9, 0x02, 0x8D, 0x14, 0x40,        // lda #2, sta $4014
        0xA9, 0x80, 0x8D, 0x00, 0x20,        // lda #$80, sta $2000
        0xA9, 0x1E, 0x8D, 0x01, 0x20,        // lda #$1e, sta $2001
        0x4C, 0x1E, 0xC0,                    // jmp self
    });
    placeCode(image, 0xFFFA, {0x40, 0xC0});
    return image;
}

// A game that switches rendering or the sprite size in the middle of a line saves
// states that load again: the column and pixel counters stay inside their bounds. The
// NMI turns rendering off, waits into the picture, and there turns it on for a while.
TEST_F(realGameFaults, midLineRegisterWritesLeaveStatesThatLoad) {
    struct row {
        uint8_t outer, inner;  // the wait: about outer x (inner x 5 + 6) cycles
        uint8_t on, control, hold, off;
    };
    const row rows[] = {
        {3, 0, 0x1E, 0x80, 20, 0x00},   {10, 0, 0x18, 0xA0, 3, 0x00},   {22, 0, 0x1E, 0xB8, 60, 0x1E},
        {23, 0, 0x1E, 0x80, 20, 0x00},  {23, 0, 0x10, 0x88, 200, 0x00}, {5, 77, 0x08, 0xA0, 9, 0x18},
        {12, 200, 0x1E, 0xA8, 1, 0x00}, {23, 30, 0x1E, 0x90, 5, 0x00},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "wait " << int(r.outer) << "/" << int(r.inner) << ", $2001 " << int(r.on)
                                        << ", $2000 " << int(r.control));
        inesBuilder image = spritesEverywhere();
        placeCode(image, 0xC040, {
            0xA9, 0x00, 0x8D, 0x01, 0x20,          // nmi: lda #0, sta $2001
            0xA2, r.outer, 0xA0, r.inner,          // ldx #outer; w1: ldy #inner
            0x88, 0xD0, 0xFD, 0xCA, 0xD0, 0xF8,    // w2: dey, bne w2; dex, bne w1
            0xA9, r.on, 0x8D, 0x01, 0x20,          // lda #on, sta $2001
            0xA9, r.control, 0x8D, 0x00, 0x20,     // lda #control, sta $2000
            0xA0, r.hold, 0x88, 0xD0, 0xFD,        // ldy #hold; w3: dey, bne w3
            0xA9, r.off, 0x8D, 0x01, 0x20,         // lda #off, sta $2001
            0x40,                                  // rti
        });
        ASSERT_TRUE(start(image));
        ASSERT_TRUE(runFrames(2));
        expectOwnStatesLoad();
    }
}

// Rendering on across a line start (the line's sprites set up), off within that line,
// on again within the next one with no set-up there: the pixel counters carry on from
// the line before and, caught up a span at a time, must stop where stepping stops them.
TEST_F(realGameFaults, renderingSwitchedOnAgainTheNextLineLeavesStatesThatLoad) {
    for (uint8_t across : {30, 34, 38}) {
        for (uint8_t gap : {12, 18}) {
            SCOPED_TRACE(testing::Message() << "across " << int(across) << ", gap " << int(gap));
            inesBuilder image = spritesEverywhere();
            placeCode(image, 0xC040, {
                0xA9, 0x00, 0x8D, 0x01, 0x20,  // nmi: lda #0, sta $2001
                0xA2, 23, 0xA0, 39,            // ldx #23; w1: ldy #39: to line 18 or so
                0x88, 0xD0, 0xFD, 0xCA, 0xD0, 0xF8,
                0xA9, 0x18, 0x8D, 0x01, 0x20,  // lda #$18, sta $2001: on
                0xA0, across, 0x88, 0xD0, 0xFD,  // ldy #across: past the next line's start
                0xA9, 0x00, 0x8D, 0x01, 0x20,  // lda #0, sta $2001: off
                0xA0, gap, 0x88, 0xD0, 0xFD,   // ldy #gap: into the next line
                0xA9, 0x18, 0x8D, 0x01, 0x20,  // lda #$18, sta $2001: on
                0xA0, 10, 0x88, 0xD0, 0xFD,    // ldy #10: not to its end
                0xA9, 0x00, 0x8D, 0x01, 0x20,  // lda #0, sta $2001: off
                0x40,                          // rti
            });
            ASSERT_TRUE(start(image));
            ASSERT_TRUE(runFrames(2));
            expectOwnStatesLoad();
        }
    }
}

// A state carries PRG RAM: on a battery cartridge, what it brought must reach the
// battery file when the game ends, even if the game never writes PRG RAM again.
TEST_F(realGameFaults, loadedStatePrgRamReachesTheBatteryFile) {
    inesBuilder image = inesBuilder::forMapper(0, 1, 1, 0x02);
    placeProgram(image, 0xC000, {0x4C, 0x00, 0xC0});
    ASSERT_TRUE(start(image));
    ASSERT_TRUE(runFrames(2));
    std::vector<uint8_t> state = captureGameState();
    for (size_t i = 0; i < 8192; ++i) state[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(restoreGameState(state.data(), state.size()));
    ASSERT_TRUE(runFrames(1));
    stop();
    gCartridge->unload();
    EXPECT_EQ(readFileBytes(folder.file("game.sav")), std::vector<uint8_t>(state.begin(), state.begin() + 8192));
}

}  // namespace
