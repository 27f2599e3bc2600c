// The benchmark program, run as a separate process: its one output line, whose figures
// agree with one another, and its refusal of bad input. No speed is checked.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/testRoms.h"

namespace {

namespace fs = std::filesystem;

// The outcome of one benchmark run. exitCode stays -1 unless the process exited normally. out and
// err hold everything the process wrote to standard output and standard error.
struct benchResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads the whole file as text. A file that cannot be opened yields an empty string rather than an
// error, so a stream the program never wrote to compares equal to "".
std::string readFile(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class benchSmoke : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, named from the test name and the process id. Tests
    // running at the same time in separate processes therefore never share output files.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("mirvo-bench-" + std::string(info->name()) + "-" +
                                              std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the benchmark through the shell with the arguments appended exactly as given, so
    // callers must quote paths themselves. Output and errors are redirected into files in the
    // test's folder and read back once the process has ended. A run ended by a signal reports -1,
    // which matches neither 0 nor 3.
    benchResult run(const std::string& arguments) {
        const fs::path out = folder / "out.txt", err = folder / "err.txt";
        const std::string command = "'" MIRVO_BINARY_DIR "/mirvo-bench' " + arguments + " >'" + out.string() +
                                    "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        benchResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile(out);
        result.err = readFile(err);
        return result;
    }

    fs::path folder;
};

TEST_F(benchSmoke, printsOneLineOfFiguresForTheFramesRun) {
    const std::string rom = testRomPath("homebrew/thwaite/thwaite.nes");
    REQUIRE_TEST_ROM(rom);
    struct row {
        const char* picture;
        unsigned frames;
    };
    // Each row holds the picture option text and a frame count. The option keeps its trailing
    // space so it joins the quoted ROM path directly. The empty option exercises the program's
    // default.
    const row rows[] = {
        {"", 30}, {"--picture none ", 7}, {"--picture software ", 45},
#ifdef MIRVO_BENCH_CACHE
        {"--picture cache ", 25},
#endif
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.picture) + std::to_string(r.frames));
        const benchResult result = run(std::string(r.picture) + "'" + rom + "' " + std::to_string(r.frames));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");

        unsigned frames = 0;
        double seconds = -1, fps = -1;
        long peakKb = 0;
        char rest = 0;
        // The %c catches the character after the peak figure. Five fields therefore match only
        // when something follows the number, and the next check requires that character to be the
        // newline.
        const int fields = std::sscanf(result.out.c_str(), "frames=%u seconds=%lf fps=%lf peak_kb=%ld%c", &frames,
                                       &seconds, &fps, &peakKb, &rest);
        ASSERT_EQ(fields, 5) << result.out;
        EXPECT_EQ(rest, '\n');
        // If the first newline sits at the last position, the output is exactly one line.
        EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << "exactly one line";
        EXPECT_EQ(frames, r.frames);
        EXPECT_GT(seconds, 0.0) << "the frames took no time";
        // The rate is the frames over the time, to the printed precision of both: the
        // time is rounded to a thousandth of a second, the rate to a tenth.
        const double slowest = frames / (seconds + 0.0005);
        // When the printed time is 0.0005 or less, subtracting would leave a zero or negative
        // divisor, so no upper bound is applied.
        const double fastest = seconds > 0.0005 ? frames / (seconds - 0.0005) : HUGE_VAL;
        EXPECT_GE(fps, slowest - 0.05) << result.out;
        EXPECT_LE(fps, fastest + 0.05) << result.out;
        EXPECT_GT(peakKb, 0);
        // Three decimals for the seconds, one for the rate.
        const std::string line = result.out;
        const size_t s = line.find("seconds="), f = line.find(" fps="), k = line.find(" peak_kb=");
        // The seconds text runs from after the eight characters of "seconds=" up to the space that
        // begins " fps=".
        const std::string secondsText = line.substr(s + 8, f - s - 8);
        const std::string fpsText = line.substr(f + 5, k - f - 5);
        // Size minus the position of the point counts the point and every digit after it. For
        // example, "0.250" has size 5 and its point at 1, giving 4, which means three decimals.
        EXPECT_EQ(secondsText.size() - secondsText.find('.'), 4u) << secondsText;
        EXPECT_EQ(fpsText.size() - fpsText.find('.'), 2u) << fpsText;
    }
}

#ifdef MIRVO_BENCH_CACHE
// The tile cache with a pack of the scene program's that maps every tile of the game.
TEST_F(benchSmoke, runsTheTileCacheWithAPackOfEveryTile) {
    const std::string rom = testRomPath("homebrew/thwaite/thwaite.nes");
    REQUIRE_TEST_ROM(rom);
    // The pack is made beside a copy in the temporary folder. Its output then lands in that folder
    // and is removed with it, leaving the shared test ROM's folder untouched.
    const fs::path copy = folder / "thwaite.nes";
    fs::copy_file(rom, copy);
    ASSERT_EQ(std::system(("'" MIRVO_BINARY_DIR "/mirvo-scene' pack '" + copy.string() + "'").c_str()), 0);
    // The pack folder takes the ROM's file name without its extension. Its presence shows the pack
    // step finished before the benchmark reads it.
    ASSERT_TRUE(fs::exists(folder / "thwaite" / "hires.txt"));
    const benchResult result = run("--picture cache '" + copy.string() + "' 40");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // rfind starting at position 0 only tests whether the output begins with this text.
    EXPECT_EQ(result.out.rfind("frames=40 seconds=", 0), 0u) << result.out;
}
#endif

// Eleven cases are covered: a missing, non-ROM or truncated file; no arguments; a missing frame
// count; a zero, non-numeric or negative count; an unknown or valueless picture option; and a
// stray extra argument. Each must exit with 3, print nothing to standard output and write one line
// to standard error.
TEST_F(benchSmoke, refusesBadRomsAndArgumentsWithExitCodeThree) {
    const fs::path junk = folder / "junk.nes";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before any run reads it.
    std::ofstream(junk) << "this is not a ROM image";
    const fs::path truncated = folder / "truncated.nes";
    std::ofstream(truncated, std::ios::binary).write("NES\x1A\x02\x01\x00\x00", 8);
    const std::string rom = testRomPath("homebrew/thwaite/thwaite.nes");
    const std::string cases[] = {
        "'" + (folder / "missing.nes").string() + "' 10",
        "'" + junk.string() + "' 10",
        "'" + truncated.string() + "' 10",
        "",
        "'" + junk.string() + "'",
        "'" + rom + "' 0",
        "'" + rom + "' ten",
        "'" + rom + "' -5",
        "--picture fancy '" + rom + "' 10",
        "--picture",
        "'" + rom + "' 10 extra",
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        const benchResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_EQ(result.out, "");
        ASSERT_FALSE(result.err.empty());
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "a one-line message: " << result.err;
    }
}

}  // namespace
