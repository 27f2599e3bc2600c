// The benchmark's status-bar scene: both variants draw the same frames, split where
// sprite 0 sits, and the scene program writes the ROM that mirvo-bench runs.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/sceneRom.h"
#include "tests/support/inesBuilder.h"
#include "tools/romtest/runner.h"

namespace {

std::vector<uint32_t> pictureAt(const std::string& rom, uint32_t frames) {
    romOptions options;
    options.romPath = rom;
    options.frames = frames;
    options.keepPicture = true;
    const romRun run = runRom(options);
    EXPECT_EQ(run.frames, frames) << run.error;
    return run.picture;
}

bool sameRows(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int first, int last) {
    for (int i = first * 256; i < (last + 1) * 256; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

int runProgram(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(benchScene, pollingAndTimedVariantsDrawTheSameSplitFrames) {
    tempFolder folder;
    const std::string polling = folder.file("polling.nes"), timed = folder.file("timed.nes");
    writeFileBytes(polling, buildSceneRom(sceneWait::polling));
    writeFileBytes(timed, buildSceneRom(sceneWait::timed));
    // Frames 20 and 44 lie three 8-pixel scroll steps apart.
    const std::vector<uint32_t> early = pictureAt(polling, 20), late = pictureAt(polling, 44);
    ASSERT_EQ(early.size(), 256u * 240u);
    ASSERT_EQ(late.size(), early.size());
    EXPECT_EQ(pictureAt(timed, 20), early);
    EXPECT_EQ(pictureAt(timed, 44), late);
    // The status bar (lines 0-28, the split coming after line 28's hit) stands; the
    // playfield under it scrolls.
    EXPECT_TRUE(sameRows(early, late, 0, 28));
    EXPECT_FALSE(sameRows(early, late, 29, 29));
    EXPECT_FALSE(sameRows(early, late, 100, 239));
}

TEST(benchScene, sceneProgramWritesTheRomForTheBench) {
    tempFolder folder;
    const std::string bin = MIRVO_BINARY_DIR;
    for (const char* variant : {"polling", "timed"}) {
        SCOPED_TRACE(variant);
        const std::string rom = folder.file(std::string(variant) + ".nes");
        ASSERT_EQ(runProgram("'" + bin + "/mirvo-scene' " + variant + " '" + rom + "'"), 0);
        EXPECT_EQ(readFileBytes(rom),
                  buildSceneRom(std::string(variant) == "polling" ? sceneWait::polling : sceneWait::timed));
        EXPECT_EQ(runProgram("'" + bin + "/mirvo-bench' '" + rom + "' 5 > '" + folder.file("out.txt") + "'"), 0);
    }
    const std::string quiet = " 2> '" + folder.file("err.txt") + "'";
    EXPECT_EQ(runProgram("'" + bin + "/mirvo-scene' sideways '" + folder.file("x.nes") + "'" + quiet), 3);
    EXPECT_EQ(runProgram("'" + bin + "/mirvo-scene' polling" + quiet), 3);
    EXPECT_EQ(runProgram("'" + bin + "/mirvo-scene' polling '" + folder.path + "/missing/x.nes'" + quiet), 3);
}

}  // namespace
