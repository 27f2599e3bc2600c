// FLAC pack files, decoded with libFLAC: ordinary files to the mixer's own bytes at
// their pitch and length, damaged ones without ending the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/audio/flacFile.h"
#include "tests/audio/flacTone.h"
#include "tests/audio/packLoadFixture.h"

namespace {

using flacDecodeTest = packLoadTest;

TEST_F(flacDecodeTest, filesOfEveryLayoutDecodeToTheMixersBytesAtTheirPitch) {
    struct layout {
        uint32_t rate, channels, bits;
        double seconds;
    };
    const layout layouts[] = {{44100, 2, 16, 2},  {22050, 1, 16, 1}, {48000, 2, 24, 1.5}, {96000, 2, 24, 0.5},
                              {8000, 1, 16, 1},   {32000, 2, 16, 1}, {44100, 1, 24, 1},   {11025, 2, 16, 0.5},
                              {44100, 6, 16, 0.5}, {48000, 4, 24, 0.5}, {44100, 3, 16, 0.5}, {22050, 8, 20, 0.5}};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const layout& l : layouts)
        files.emplace_back(std::to_string(l.rate) + "-" + std::to_string(l.channels) + "-" + std::to_string(l.bits) +
                               ".flac",
                           flacTone(440, l.seconds, l.rate, l.channels, l.bits));
    startWith(files);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].first);
        const Mix_Chunk* chunk = gAudio->chunks[i];
        ASSERT_NE(chunk, nullptr);
        // SDL's converter, in the mixer's loader too, keeps back the last 512 frames of
        // a file it resamples.
        EXPECT_NEAR(chunkSeconds(chunk), layouts[i].seconds, layouts[i].rate == 44100 ? 0 : 0.07);
        EXPECT_NEAR(chunkPitch(chunk, layouts[i].seconds / 4, 300, 600), 440, 4);
        expectMixersBytes(files[i].first, chunk);
    }
    EXPECT_TRUE(logLines().empty());
}

// The mixer's reader ended the program on this file; libFLAC skips the damaged block.
TEST_F(flacDecodeTest, aDamagedCommentBlockIsSkippedWithOneLogLine) {
    const std::filesystem::path crash = std::filesystem::path(MIRVO_REPRO) / "flac-comment-crash.flac";
    if (!std::filesystem::exists(crash)) GTEST_SKIP() << crash << " is missing";
    std::filesystem::copy_file(crash, packFolder + "/a.flac");
    writeFileBytes(packFolder + "/b.flac", flacTone(440, 0.5, 44100, 2, 16));
    packFiles({"a.flac", "b.flac"});
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), 2u);
    ASSERT_NE(gAudio->chunks[1], nullptr) << "the file after it loads";
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Audio pack file a.flac not loaded: libFLAC finds no sound in it (the first fault: a lost "
                        "frame sync).");
}

// What libFLAC refuses is refused with a line naming the file and why; a file cut
// short plays what it holds.
TEST_F(flacDecodeTest, whatLibFlacRefusesIsLoggedAndACutFilePlaysItsPart) {
    const std::vector<uint8_t> tone = flacTone(440, 2, 44100, 2, 16);
    std::vector<uint8_t> garbage = flacStreamInfo(44100, 44100);
    garbage.insert(garbage.end(), 4096, 0x5A);
    startWith({{"cut.flac", std::vector<uint8_t>(tone.begin(), tone.begin() + tone.size() / 2)},
               {"noise.flac", garbage},
               {"marker.flac", {'f', 'L', 'a', 'C'}}});
    ASSERT_NE(gAudio->chunks[0], nullptr);
    EXPECT_NEAR(chunkSeconds(gAudio->chunks[0]), 1, 0.15);
    EXPECT_EQ(gAudio->chunks[1], nullptr);
    EXPECT_EQ(gAudio->chunks[2], nullptr);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Audio pack file cut.flac: 1 damaged part left out (the first fault: a lost frame sync).");
    EXPECT_EQ(lines[1],
              "Audio pack file noise.flac not loaded: libFLAC finds no sound in it (the first fault: a lost frame "
              "sync).");
    EXPECT_EQ(lines[2], "Audio pack file marker.flac not loaded: libFLAC finds no sound in it.");
}

}  // namespace
