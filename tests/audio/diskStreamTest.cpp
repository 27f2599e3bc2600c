/*
 * Checks through SDL's disk driver that a pack's tone chunk, played on a free channel, is recorded
 * centred on the console's silence at its own amplitude and pitch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "tests/audio/diskStream.h"

namespace {

// A pack's chunk over the silent console: the mixer adds it around the midpoint.
TEST_F(diskStream, aPackChunkMixesAroundTheConsolesSilence) {
    writeWav(packFolder + "/tone.wav", sine(1000, 8000, 0.25));
    packFiles({"tone.wav"});
    beginRecordedGame("chunk.raw");
    ASSERT_NE(gAudio->chunks[0], nullptr);
    ASSERT_GE(Mix_PlayChannelTimed(-1, gAudio->chunks[0], 0, -1), 0);
    waitForFrames(16384);
    // Trims twice: first the mixer's own fill around the hook, then the console's silence around
    // the tone.
    const std::vector<uint16_t> all = trimmed(endRecordedGame(), mixerFill);
    const std::vector<uint16_t> heard = trimmed(all, silence);
    // A quarter second at 44,100 Hz is 11,025 frames, so more than 9,000 shows the chunk played
    // nearly whole.
    ASSERT_GT(heard.size(), 9000u);
    const double mean = std::accumulate(heard.begin(), heard.end(), 0.0) / static_cast<double>(heard.size());
    EXPECT_NEAR(mean, silence, 40.0);
    EXPECT_NEAR(*std::max_element(heard.begin(), heard.end()), silence + 8000, 60);
    EXPECT_NEAR(*std::min_element(heard.begin(), heard.end()), silence - 8000, 60);
    EXPECT_NEAR(risingEdgesPerSecond(heard, silence), 1000.0, 20.0);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), silence) << "after the chunk, the console's silence";
}

}  // namespace
