// Every test ROM of the shared folder (but the homebrew programs and nestest) run
// through the ROM runner and held against one table of expected results.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/testRoms.h"
#include "tools/romtest/runner.h"

namespace {

// Chooses both the options a run gets and where givesItsListedResult reads its result.
enum class judgedBy {
    status,       // the status protocol in PRG RAM: the final $6000 byte
    byteF8,       // the result code in zero page $F8 (1 = passed)
    byteF0,       // the result code in zero page $F0 (1 = passed)
    pictureHash,  // a checksum of the last frame, for ROMs that report only on screen
};

// A ROM this emulator is known to fail, with the result it gives for now and the
// reason; a ROM without one must give its pass result.
struct knownFailure {
    // The result the ROM gives now: a status code, a zero-page byte or a picture checksum,
    // compared in full by judge.
    uint64_t result = 0;
    // A non-null reason marks the row as a known failure and sorts it into the knownFailures
    // suite. It is printed and recorded whenever that failure holds.
    const char* reason = nullptr;
};

// Paths use forward slashes and are relative to the ROM folder, which is how the coverage test
// compares them.
struct romRow {
    const char* path;   // under the shared ROM folder
    uint32_t frames;    // budget; status ROMs stop at their final result
    judgedBy how;
    knownFailure known{};  // none when reason is null
};

// These reasons are shared by several rows, so every row a cause touches prints and records the
// same text.
constexpr const char* noVblRace = "the vertical-blank flag is set at line 240 dot 340 and cleared at line 261 dot 0, "
                                  "seen by $2002 one dot later; a read at the setting dot suppresses neither the "
                                  "flag nor the NMI";
constexpr const char* nmiEdge = "the NMI request is latched at the dot the vertical blank rises and taken after the "
                                "instruction whose catch-up raised it; enabling NMI during vertical blank raises none";
constexpr const char* noSkippedDot = "every frame has 341 x 262 dots: no dot is skipped on odd frames";
constexpr const char* sequencerStart = "a $4017 write restarts the frame sequencer at -2 whatever the cycle parity, and "
                                       "the APU has run through the instruction's base cycles before the write";
constexpr const char* dmcModel = "the DMC has no sample buffer: a byte is fetched only at a timer expiry, and a "
                                 "$4010 write restarts the timer";

constexpr const char* fetchClockOnly = "the scanline counter is clocked only by pattern fetches while rendering is on, "
                                       "never by A12 of $2006/$2007 addresses; the test clocks it through $2006 with "
                                       "rendering off";
constexpr const char* latchZero = "a reload to 0 never raises the IRQ (latch 0); the test expects an IRQ on the "
                                  "first clock after $C001 with latch 0";
constexpr const char* mmc1WramLine = "PRG RAM is disabled only by bit 4 of the PRG register, not by the CHR line that "
                                     "follows PPU A12; the program waits for $6000 to stop reading back $9F and shows "
                                     "only its title";

// Each known result is the code the ROM gives today, and any change to it fails as news until the
// row is edited. MMC1_A12 reports only on screen, so its known result is a picture checksum.
const romRow romRows[] = {
    {"apu_test/apu_test.nes", 900, judgedBy::status, {1, sequencerStart}},
    {"apu_test/rom_singles/1-len_ctr.nes", 120, judgedBy::status},
    {"apu_test/rom_singles/2-len_table.nes", 120, judgedBy::status},
    {"apu_test/rom_singles/3-irq_flag.nes", 120, judgedBy::status},
    {"apu_test/rom_singles/4-jitter.nes", 120, judgedBy::status, {5, sequencerStart}},
    {"apu_test/rom_singles/5-len_timing.nes", 120, judgedBy::status, {2, sequencerStart}},
    {"apu_test/rom_singles/6-irq_flag_timing.nes", 120, judgedBy::status,
     {4, "the frame interrupt flag is set at one sequencer step (29828), not on three cycles in a row"}},
    {"apu_test/rom_singles/7-dmc_basics.nes", 120, judgedBy::status, {0x13, dmcModel}},
    {"apu_test/rom_singles/8-dmc_rates.nes", 120, judgedBy::status, {2, dmcModel}},
    {"blargg_ppu_tests_2005.09.15b/palette_ram.nes", 60, judgedBy::byteF0},
    {"blargg_ppu_tests_2005.09.15b/power_up_palette.nes", 60, judgedBy::byteF0,
     {2, "palette RAM starts zero-filled, not with one console's power-up values"}},
    {"blargg_ppu_tests_2005.09.15b/sprite_ram.nes", 60, judgedBy::byteF0},
    {"blargg_ppu_tests_2005.09.15b/vbl_clear_time.nes", 60, judgedBy::byteF0, {3, noVblRace}},
    {"blargg_ppu_tests_2005.09.15b/vram_access.nes", 60, judgedBy::byteF0},
    {"instr_test-v5/all_instrs.nes", 2500, judgedBy::status},
    {"instr_test-v5/official_only.nes", 2500, judgedBy::status},
    {"instr_test-v5/rom_singles/01-basics.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/02-implied.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/03-immediate.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/04-zero_page.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/05-zp_xy.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/06-absolute.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/07-abs_xy.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/08-ind_x.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/09-ind_y.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/10-branches.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/11-stack.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/12-jmp_jsr.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/13-rts.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/14-rti.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/15-brk.nes", 400, judgedBy::status},
    {"instr_test-v5/rom_singles/16-special.nes", 400, judgedBy::status},
    {"MMC1_A12/mmc1_a12.nes", 300, judgedBy::pictureHash, {0x2f15b48bdf666976ull, mmc1WramLine}},
    {"mmc3_test_2/rom_singles/1-clocking.nes", 300, judgedBy::status, {3, fetchClockOnly}},
    {"mmc3_test_2/rom_singles/2-details.nes", 300, judgedBy::status, {2, fetchClockOnly}},
    {"mmc3_test_2/rom_singles/3-A12_clocking.nes", 300, judgedBy::status, {4, fetchClockOnly}},
    {"mmc3_test_2/rom_singles/4-scanline_timing.nes", 300, judgedBy::status, {0x0E, latchZero}},
    {"mmc3_test_2/rom_singles/5-MMC3.nes", 300, judgedBy::status, {2, fetchClockOnly}},
    {"mmc3_test_2/rom_singles/6-MMC3_alt.nes", 300, judgedBy::status, {2, fetchClockOnly}},
    {"oam_read/oam_read.nes", 120, judgedBy::status},
    {"ppu_read_buffer/test_ppu_read_buffer.nes", 1500, judgedBy::status,
     {0x11, "reads of the write-only PPU registers return 0 (no open bus), and the CPU makes no dummy reads "
            "(sub-tests 17, 35 and 67)"}},
    {"ppu_vbl_nmi/ppu_vbl_nmi.nes", 2500, judgedBy::status, {1, noVblRace}},
    {"ppu_vbl_nmi/rom_singles/01-vbl_basics.nes", 400, judgedBy::status},
    {"ppu_vbl_nmi/rom_singles/02-vbl_set_time.nes", 400, judgedBy::status, {1, noVblRace}},
    {"ppu_vbl_nmi/rom_singles/03-vbl_clear_time.nes", 400, judgedBy::status, {1, noVblRace}},
    {"ppu_vbl_nmi/rom_singles/04-nmi_control.nes", 400, judgedBy::status, {5, nmiEdge}},
    {"ppu_vbl_nmi/rom_singles/05-nmi_timing.nes", 400, judgedBy::status, {1, nmiEdge}},
    {"ppu_vbl_nmi/rom_singles/06-suppression.nes", 400, judgedBy::status, {1, noVblRace}},
    {"ppu_vbl_nmi/rom_singles/07-nmi_on_timing.nes", 400, judgedBy::status, {1, nmiEdge}},
    {"ppu_vbl_nmi/rom_singles/08-nmi_off_timing.nes", 400, judgedBy::status, {1, nmiEdge}},
    {"ppu_vbl_nmi/rom_singles/09-even_odd_frames.nes", 400, judgedBy::status, {3, noSkippedDot}},
    {"ppu_vbl_nmi/rom_singles/10-even_odd_timing.nes", 400, judgedBy::status, {2, noSkippedDot}},
    {"sprite_hit_tests_2005.10.05/01.basics.nes", 60, judgedBy::byteF8},
    {"sprite_hit_tests_2005.10.05/02.alignment.nes", 60, judgedBy::byteF8},
    {"sprite_hit_tests_2005.10.05/03.corners.nes", 60, judgedBy::byteF8},
    {"sprite_hit_tests_2005.10.05/04.flip.nes", 60, judgedBy::byteF8},
    {"sprite_hit_tests_2005.10.05/05.left_clip.nes", 60, judgedBy::byteF8},
    {"sprite_hit_tests_2005.10.05/06.right_edge.nes", 60, judgedBy::byteF8},
    {"sprite_hit_tests_2005.10.05/07.screen_bottom.nes", 60, judgedBy::byteF8},
    {"sprite_hit_tests_2005.10.05/08.double_height.nes", 60, judgedBy::byteF8},
    {"sprite_hit_tests_2005.10.05/09.timing_basics.nes", 120, judgedBy::byteF8},
    {"sprite_hit_tests_2005.10.05/10.timing_order.nes", 120, judgedBy::byteF8},
    {"sprite_hit_tests_2005.10.05/11.edge_timing.nes", 120, judgedBy::byteF8},
    {"sprite_overflow_tests/1.Basics.nes", 60, judgedBy::byteF8},
    {"sprite_overflow_tests/2.Details.nes", 60, judgedBy::byteF8},
    {"sprite_overflow_tests/3.Timing.nes", 240, judgedBy::byteF8},
    {"sprite_overflow_tests/4.Obscure.nes", 60, judgedBy::byteF8},
    {"sprite_overflow_tests/5.Emulator.nes", 60, judgedBy::byteF8},
};

// FNV-1a over the RGBA bytes of a picture.
uint64_t pictureChecksum(const std::vector<uint32_t>& pixels) {
    // These are the 64-bit FNV-1a offset basis and prime. Each pixel feeds its bytes from highest
    // to lowest, so any change to the colours or their byte order changes the checksum.
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : pixels)
        for (int shift = 24; shift >= 0; shift -= 8) h = (h ^ ((p >> shift) & 0xFF)) * 1099511628211ull;
    return h;
}

// What a ROM's result says against its row.
enum class verdict {
    passes,
    regression,          // no known failure, and not the pass result
    knownFailure,        // the known failure's result, as listed
    nowPasses,           // news: a known failure gives its pass result
    knownFailureChanged  // news that needs a look: a known failure gives another failing result
};

// With no pass result, a picture row can never pass. Without a known failure it is always a
// regression; with one, it is either the known failure or news.
bool hasPassResult(judgedBy how) { return how != judgedBy::pictureHash; }

// The pass result of the status protocol and of the zero-page codes; a ROM that
// reports on screen only has none here, and every change of its picture is news.
uint64_t passResult(judgedBy how) { return how == judgedBy::status ? 0 : 1; }

// The pass result is tested before the known result, so a listed result equal to the pass code
// would read as nowPasses. For a status row listed as {5, why}, a result of 0 gives nowPasses, 5
// gives knownFailure and 2 gives knownFailureChanged. With no listing, 3 is a regression.
verdict judge(const romRow& row, uint64_t result) {
    const bool passed = hasPassResult(row.how) && result == passResult(row.how);
    if (!row.known.reason) return passed ? verdict::passes : verdict::regression;
    if (passed) return verdict::nowPasses;
    return result == row.known.result ? verdict::knownFailure : verdict::knownFailureChanged;
}

// googletest uses this to print a parameter, so a row is named by its path rather than dumped as
// bytes.
void PrintTo(const romRow& row, std::ostream* os) { *os << row.path; }

// Test names may hold only letters, digits and underscores, so every other character becomes _.
// For example, apu_test/rom_singles/1-len_ctr.nes becomes apu_test_rom_singles_1_len_ctr_nes.
std::string rowName(const ::testing::TestParamInfo<romRow>& info) {
    std::string name = info.param.path;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Keeps table order and splits the rows by whether they carry a reason, one list for each suite
// below.
std::vector<romRow> rowsThat(bool knownToFail) {
    std::vector<romRow> rows;
    for (const romRow& row : romRows)
        if ((row.known.reason != nullptr) == knownToFail) rows.push_back(row);
    return rows;
}

// 24 bytes hold 0x, up to 16 hex digits of a 64-bit value, and the terminator.
std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

class romTable : public ::testing::TestWithParam<romRow> {};

TEST_P(romTable, givesItsListedResult) {
    const romRow& row = GetParam();
    const std::string path = testRomPath(row.path);
    REQUIRE_TEST_ROM(path);

    // Only picture rows keep the last frame, and zero-page rows dump just the one byte they are
    // judged by, so run.dumps[0][0] is that byte.
    romOptions options;
    options.romPath = path;
    options.frames = row.frames;
    options.keepPicture = row.how == judgedBy::pictureHash;
    if (row.how == judgedBy::byteF8) options.dumps.push_back({0xF8, 1});
    if (row.how == judgedBy::byteF0) options.dumps.push_back({0xF0, 1});
    const romRun run = runRom(options);
    // Exit code 3 means the runner refused the arguments or could not load the ROM, which leaves
    // no result to judge.
    ASSERT_NE(run.exitCode, 3) << run.error;

    uint64_t result = 0;
    switch (row.how) {
    case judgedBy::status:
        // Exit 2 means the budget ran out before a final status; 0 and 1 both carry one.
        ASSERT_LT(run.exitCode, 2) << "no final status within " << row.frames << " frames; text: " << run.text;
        result = run.status;
        break;
    case judgedBy::byteF8:
    // at throws rather than reading out of range if the runner returned no dump.
    case judgedBy::byteF0: result = run.dumps.at(0).at(0); break;
    case judgedBy::pictureHash: result = pictureChecksum(run.picture); break;
    }
    // Only regressions and news fail the test. A known failure that holds passes, leaving its
    // reason in the printed line and in the test's recorded properties.
    switch (judge(row, result)) {
    case verdict::passes: break;
    case verdict::regression:
        ADD_FAILURE() << "REGRESSION: gives " << hex(result) << ", not its pass result " << hex(passResult(row.how))
                      << " (text: " << run.text << ")";
        break;
    case verdict::knownFailure:
        RecordProperty("knownFailure", row.known.reason);
        std::printf("known failure, %s as listed: %s\n", hex(result).c_str(), row.known.reason);
        break;
    case verdict::nowPasses:
        ADD_FAILURE() << "NEWS: this known failure now passes. Drop its known failure (" << hex(row.known.result)
                      << ", \"" << row.known.reason << "\") from its row.";
        break;
    case verdict::knownFailureChanged:
        ADD_FAILURE() << "NEWS: this known failure now gives " << hex(result) << " instead of "
                      << hex(row.known.result) << " (listed because " << row.known.reason
                      << "). See whether it got further, and list the new result (text: " << run.text << ")";
        break;
    }
}

// The same test runs over both lists; the suite name in front of each test's name tells a passing
// ROM from a known failure.
INSTANTIATE_TEST_SUITE_P(passingRoms, romTable, ::testing::ValuesIn(rowsThat(false)), rowName);
INSTANTIATE_TEST_SUITE_P(knownFailures, romTable, ::testing::ValuesIn(rowsThat(true)), rowName);

// A single judge input, built from how, known and result alone.
struct judgeCase {
    const char* what;
    judgedBy how;
    knownFailure known;
    uint64_t result;
    verdict expected;
};

// How a result reads against its row: a change of a known failure is news, apart from
// the regressions of the ROMs that pass.
TEST(romTableJudge, tellsRegressionsFromKnownFailuresAndTheirNews) {
    // Zero-page codes pass on 1, so 0 is a regression there, unlike the status protocol where 0
    // passes.
    const judgeCase cases[] = {
        {"status passes", judgedBy::status, {}, 0, verdict::passes},
        {"status fails", judgedBy::status, {}, 3, verdict::regression},
        {"zero-page code passes", judgedBy::byteF8, {}, 1, verdict::passes},
        {"zero-page code 0 is no pass", judgedBy::byteF0, {}, 0, verdict::regression},
        {"known failure as listed", judgedBy::status, {5, "why"}, 5, verdict::knownFailure},
        {"known failure now passes", judgedBy::status, {5, "why"}, 0, verdict::nowPasses},
        {"known zero-page failure now passes", judgedBy::byteF0, {2, "why"}, 1, verdict::nowPasses},
        {"known failure gives another code", judgedBy::status, {5, "why"}, 2, verdict::knownFailureChanged},
        {"known picture as listed", judgedBy::pictureHash, {0x1234, "why"}, 0x1234, verdict::knownFailure},
        {"known picture changed", judgedBy::pictureHash, {0x1234, "why"}, 0, verdict::knownFailureChanged},
    };
    for (const judgeCase& c : cases) {
        // judge reads only how and known; the path and frame count here do not affect the verdict.
        const romRow row{"rom.nes", 60, c.how, c.known};
        EXPECT_EQ(judge(row, c.result), c.expected) << c.what;
    }
}

// The table has to name every ROM of the folder, so a new ROM cannot go unjudged.
TEST(romTableCoverage, namesEveryTestRom) {
    // An empty relative path gives the ROM folder itself.
    const std::string root = testRomPath("");
    REQUIRE_TEST_ROM(root);
    std::set<std::string> listed;
    for (const romRow& row : romRows) listed.insert(row.path);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".nes") continue;
        // generic_string uses forward slashes on every platform, matching how the table writes its
        // paths.
        const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
        // rfind(prefix, 0) == 0 tests whether the path starts with the prefix; homebrew and
        // nestest ROMs are left out of the table.
        if (relative.rfind("homebrew/", 0) == 0 || relative.rfind("nestest/", 0) == 0) continue;
        EXPECT_TRUE(listed.count(relative)) << relative << " has no row in the ROM table";
    }
}

}  // namespace
