// Tracker modules, rendered once through: a song that jumps back to its start ends
// where it would repeat, with a line in the log, and one that ends keeps the mixer's
// own bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/audio/packLoadFixture.h"
#include "tests/audio/synthFiles.h"

namespace {

using moduleDecodeTest = packLoadTest;

TEST_F(moduleDecodeTest, aLoopingSongIsKeptOnceThroughAtItsPitch) {
    startWith({{"ends.mod", moduleTone(false)}, {"loops.mod", moduleTone(true)}});
    for (const Mix_Chunk* chunk : gAudio->chunks) {
        ASSERT_NE(chunk, nullptr);
        EXPECT_NEAR(chunkSeconds(chunk), 7.68, 0.15);
        EXPECT_NEAR(chunkPitch(chunk, 2, 200, 400), 8363.0 / 32, 3);
    }
    expectMixersBytes("ends.mod", gAudio->chunks[0]);
    EXPECT_NEAR(chunkSeconds(gAudio->chunks[1]), chunkSeconds(gAudio->chunks[0]), 0.15);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Audio pack file loops.mod: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("repeat"), std::string::npos) << lines[0];
}

TEST_F(moduleDecodeTest, theSharedLoopingModuleLoadsWithOneLogLine) {
    const std::filesystem::path module = std::filesystem::path(MIRVO_REPRO) / "module-loops.mod";
    if (!std::filesystem::exists(module)) GTEST_SKIP() << module << " is missing";
    std::filesystem::copy_file(module, packFolder + "/a.mod");
    packFiles({"a.mod"});
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), 1u);
    ASSERT_NE(gAudio->chunks[0], nullptr);
    // A note, then a jump back to it from the next row: two rows at six ticks a row.
    EXPECT_NEAR(chunkSeconds(gAudio->chunks[0]), 0.24, 0.03);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Audio pack file a.mod: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("repeat"), std::string::npos) << lines[0];
}

}  // namespace
