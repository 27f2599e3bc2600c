/*
 * Runs whole games through the audio fixture's beginGame and endGame and checks what the audio
 * side holds between them: the mixer open at 44100 Hz 16-bit stereo, the finished-channel link,
 * the chunks loaded from the pack's file list, rule-started playback and silencing. The mixer is
 * open only between beginGame and endGame, and Mix_QuerySpec's open count shows whether it is open
 * once or closed. Playback results are polled with waitFor, because the mixer reports from the
 * audio device's thread.
 */
#include <gtest/gtest.h>

#include "tests/audio/audioFixture.h"
#include "tests/support/deviceFeed.h"

namespace {

TEST_F(audioGame, everyGameReopensTheMixerAndRunsTheHook) {
    // Two rounds show that ending a game releases everything the next game opens again; an open
    // without a close would make the count 2.
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        beginGame();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        EXPECT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1) << "opened once, not counted up";
        EXPECT_EQ(rate, 44100);
        EXPECT_EQ(format, AUDIO_U16LSB);
        EXPECT_EQ(channels, 2);
        // The link points at this game's flag only while the game runs and is cleared at its end,
        // so a finish callback between games has nowhere to write.
        EXPECT_EQ(gLinks.channelFinished, &gAudio->channelFinished);
        EXPECT_EQ(gApu->output.cyclesPerSample, 40.584421768707486);
        EXPECT_EQ(gApu->dmcOutputTable[0], 0.0);
        EXPECT_EQ(gApu->dmcOutputTable[255], 510 / 40.584421768707486);
        // The frame ends fill the device's cushion, and the hook plays from it.
        ASSERT_TRUE(gApu->output.feedsDevice);
        // Emulating past the cushion's target leaves samples for the hook, and polling then
        // watches its read position move off zero.
        emulateForDevice(*gApu, mixCushion::target + 735);
        EXPECT_TRUE(waitFor([] {
            // The read position is shared with the device's thread, so it is read under the
            // synthesis lock.
            std::lock_guard<std::mutex> guard(gApu->synthesisLock());
            return gApu->output.cushion.read > 0;
        })) << "the hook runs";
        endGame();
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "closed";
        EXPECT_EQ(gLinks.channelFinished, nullptr);
    }
}

TEST_F(audioGame, chunksFollowTheFileListAndGoWithTheGame) {
    writeWav(packFolder + "/a.wav", sine(440, 1000, 0.05));
    writeWav(packFolder + "/c.wav", sine(440, 1000, 0.1));
    packFiles({"a.wav", "missing.wav", "c.wav"});
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), 3u);
    ASSERT_NE(gAudio->chunks[0], nullptr);
    EXPECT_EQ(gAudio->chunks[1], nullptr) << "a missing file keeps its slot";
    ASSERT_NE(gAudio->chunks[2], nullptr) << "and the indexes after it";
    // Converted to the output format: 16-bit stereo frames.
    EXPECT_EQ(gAudio->chunks[0]->alen, 2205u * 4);
    // 4410 frames is 0.1 of 44100, times 4 bytes per 16-bit stereo frame; chunk 0's 2205 comes the
    // same way from 0.05, and the later 882 from 0.02.
    EXPECT_EQ(gAudio->chunks[2]->alen, 4410u * 4);
    endGame();
    EXPECT_TRUE(gAudio->chunks.empty()) << "freed with the game";

    // The next game loads its own folder's files under the same names.
    loadGame({0x4C, 0x00, 0x80}, "other.nes");
    // Only missing.wav exists in the new folder, so a.wav's slot stays empty although the last
    // game had that name loaded.
    writeWav(packFolder + "/missing.wav", sine(440, 1000, 0.02));
    packFiles({"a.wav", "missing.wav"});
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), 2u);
    EXPECT_EQ(gAudio->chunks[0], nullptr);
    ASSERT_NE(gAudio->chunks[1], nullptr);
    EXPECT_EQ(gAudio->chunks[1]->alen, 882u * 4);
}

TEST_F(audioGame, aShortChunkReportsFinishingAndEveryStartClearsIt) {
    writeWav(packFolder + "/blip.wav", sine(1000, 4000, 0.02));
    packFiles({"blip.wav"});
    audioRule blip;
    blip.address = 0x10;
    blip.playType = playOnceAndReturn;
    blip.fileIndex = 0;
    gAudio->rules = {blip};
    beginGame();
    ASSERT_NE(gAudio->chunks[0], nullptr);
    EXPECT_FALSE(gAudio->channelFinished);
    // A write to the rule's address starts the chunk on a channel kept as the return channel; the
    // short blip then sets the finish flag.
    gLinks.onRamWrite(0x10, 1);
    EXPECT_GE(gAudio->returnChannel(), 0);
    EXPECT_TRUE(waitFor([] { return gAudio->channelFinished.load(); }));
    endGame();
    beginGame();
    EXPECT_FALSE(gAudio->channelFinished);
    EXPECT_EQ(gAudio->returnChannel(), -1);
}

TEST_F(audioGame, silencePausesThePlayingChannelsAndResumesOnlyThose) {
    writeWav(packFolder + "/long.wav", sine(300, 2000, 2.0));
    packFiles({"long.wav"});
    beginGame();
    // Channel -1 takes the first free channel and loops -1 repeats forever, so both channels stay
    // busy for the whole test.
    const int playing = Mix_PlayChannelTimed(-1, gAudio->chunks[0], -1, -1);
    const int pausedByRule = Mix_PlayChannelTimed(-1, gAudio->chunks[0], -1, -1);
    ASSERT_GE(playing, 0);
    ASSERT_GE(pausedByRule, 0);
    Mix_Pause(pausedByRule);

    gAudio->setSilenced(true);
    EXPECT_TRUE(gAudio->isSilenced());
    EXPECT_TRUE(Mix_Paused(playing));
    EXPECT_TRUE(Mix_Paused(pausedByRule));
    // A second silence while already silenced must leave the record of paused channels alone, or
    // the resume below would wake the wrong ones.
    gAudio->setSilenced(true);
    gAudio->setSilenced(false);
    EXPECT_FALSE(gAudio->isSilenced());
    EXPECT_FALSE(Mix_Paused(playing));
    EXPECT_TRUE(Mix_Paused(pausedByRule)) << "still waits for its rule";

    gAudio->setSilenced(true);
    endGame();
    EXPECT_FALSE(gAudio->isSilenced()) << "the game's end clears it";
    // Between games the mixer is closed; silencing touches no channel.
    gAudio->setSilenced(true);
    gAudio->setSilenced(false);
    beginGame();
    EXPECT_FALSE(gAudio->isSilenced());
}

TEST_F(audioGame, stopIsSafeWithoutAStartAndTwice) {
    // Stopping before any game and twice after one must leave the mixer closed and the link null.
    gAudio->stop();
    beginGame();
    gAudio->stop();
    gAudio->stop();
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(gLinks.channelFinished, nullptr);
}

}  // namespace
