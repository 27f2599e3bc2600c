#include <gtest/gtest.h>

#include <cstdlib>

#include "core/bus.h"
#include "tests/audio/audioFixture.h"
#include "tests/support/namedPipe.h"

namespace {

void writePackFile(const std::string& folder, const std::string& text) {
    writeFileBytes(folder + "/audio.txt", std::vector<uint8_t>(text.begin(), text.end()));
}

TEST_F(audioGame, startInstallsTheEngineAndTheLinksAndTheGameEndRemovesThem) {
    // Any write of $0010 stores $42 instead.
    writePackFile(packFolder, "<music>0,10,N,0,Y,42,0,-2,,N,\n");
    beginGame();
    ASSERT_EQ(gAudio->rules.size(), 1u) << "the pack was loaded";
    EXPECT_NE(gLinks.onRamWrite, nullptr);
    EXPECT_NE(gLinks.resumeTrack, nullptr);
    EXPECT_EQ(gLinks.channelFinished, &gAudio->channelFinished);
    cpuBusWrite(0x0010, 1);
    EXPECT_EQ(gSysMemory->ram[0x10], 0x42);
    cpuBusWrite(0x0810, 2);
    EXPECT_EQ(gSysMemory->ram[0x10], 2) << "a mirror is another address";
    endGame();
    EXPECT_EQ(gLinks.onRamWrite, nullptr);
    EXPECT_EQ(gLinks.resumeTrack, nullptr);
    EXPECT_EQ(gLinks.channelFinished, nullptr);
    cpuBusWrite(0x0010, 1);
    EXPECT_EQ(gSysMemory->ram[0x10], 1);
}

// A looping track, a long "Once and return to previous" effect and a short effect on a
// separate channel, played by three rules.
TEST_F(audioGame, thePausedTrackReturnsAtTheSequencerAfterItsOwnEffect) {
    writeWav(packFolder + "/track.wav", sine(220, 2000, 0.5));
    writeWav(packFolder + "/effect.wav", sine(880, 2000, 0.4));
    writeWav(packFolder + "/blip.wav", sine(1760, 2000, 0.02));
    writePackFile(packFolder,
                  "<mp3>track.wav\n<mp3>effect.wav\n<mp3>blip.wav\n"
                  "<music>0,10,N,0,N,0,0,0,,N,\n<music>0,11,N,0,N,0,2,1,,N,\n<music>0,12,N,0,N,0,3,2,,N,\n");
    beginGame();
    auto sequencerWrap = [] { gApu->run(gApu->cycles + 30000); };
    gLinks.onRamWrite(0x10, 1);
    const int track = gAudio->currentChannel;
    ASSERT_GE(track, 0);
    gLinks.onRamWrite(0x11, 1);
    const int effect = gAudio->returnChannel();
    ASSERT_GE(effect, 0);
    EXPECT_NE(effect, track);
    EXPECT_TRUE(Mix_Paused(track));

    gLinks.onRamWrite(0x12, 1);
    EXPECT_TRUE(waitFor([] { return Mix_Playing(-1) == 2; })) << "the blip has ended";
    EXPECT_FALSE(gAudio->channelFinished) << "another channel's finish";
    sequencerWrap();
    EXPECT_TRUE(Mix_Paused(track));

    EXPECT_TRUE(waitFor([] { return gAudio->channelFinished.load(); })) << "the effect ends";
    EXPECT_TRUE(Mix_Paused(track)) << "until the sequencer point";
    sequencerWrap();
    EXPECT_FALSE(Mix_Paused(track));
    EXPECT_TRUE(Mix_Playing(track));
    EXPECT_FALSE(gAudio->channelFinished) << "consumed";
}

// A "Once and stop" track ends and a "Once on a separate channel" sound gets its
// channel: the rules that stop or pause the current track must not cut that sound.
TEST_F(audioGame, aSoundOnTheEndedTracksChannelIsNotTheTracks) {
    writeWav(packFolder + "/short.wav", sine(440, 2000, 0.05));
    writeWav(packFolder + "/long.wav", sine(660, 2000, 2.0));
    writeWav(packFolder + "/next.wav", sine(330, 2000, 2.0));
    writePackFile(packFolder,
                  "<mp3>short.wav\n<mp3>long.wav\n<mp3>next.wav\n"
                  "<music>0,10,N,0,N,0,1,0,,N,\n<music>0,11,N,0,N,0,3,1,,N,\n"
                  "<music>0,12,N,0,N,0,2,2,,N,\n<music>0,13,N,0,N,0,0,2,,N,\n");
    beginGame();
    gLinks.onRamWrite(0x10, 1);
    const int track = gAudio->currentChannel;
    ASSERT_GE(track, 0);
    ASSERT_TRUE(waitFor([track] { return !Mix_Playing(track); })) << "the short track ends";
    gLinks.onRamWrite(0x11, 1);
    ASSERT_TRUE(Mix_Playing(track));
    ASSERT_EQ(Mix_GetChunk(track), gAudio->chunks[1]) << "the separate sound took the freed channel";

    gLinks.onRamWrite(0x12, 1);  // "Once and return to previous"
    EXPECT_FALSE(Mix_Paused(track)) << "the separate sound was paused";
    gLinks.onRamWrite(0x13, 1);  // "Repeat"
    EXPECT_TRUE(Mix_Playing(track)) << "the separate sound was stopped";
    EXPECT_EQ(Mix_GetChunk(track), gAudio->chunks[1]);
    EXPECT_EQ(gAudio->currentTrack, 2);
    EXPECT_NE(gAudio->currentChannel, track);
    EXPECT_TRUE(Mix_Playing(gAudio->currentChannel));
}

TEST_F(audioGame, rulesAndFilesSurviveAStartOnlyForTheirOwnPackFolder) {
    writePackFile(packFolder, "<mp3>a.wav\n<music>0,10,N,0,N,0,0,0,,N,\n");
    const std::string firstFolder = packFolder;
    beginGame();
    EXPECT_EQ(gAudio->rules.size(), 1u);
    endGame();
    // The same game without its file keeps what was loaded for it.
    std::filesystem::remove(firstFolder + "/audio.txt");
    beginGame();
    EXPECT_EQ(gAudio->rules.size(), 1u);
    EXPECT_EQ(gAudio->audioFiles.size(), 1u);
    endGame();
    // Another game without "audio.txt" starts with none of them.
    loadGame({0x4C, 0x00, 0x80}, "other.nes");
    beginGame();
    EXPECT_TRUE(gAudio->rules.empty());
    EXPECT_TRUE(gAudio->audioFiles.empty());
    EXPECT_TRUE(gAudio->chunks.empty());
    endGame();
    // Lists the editor loaded for this game, though it has no file, are its own.
    gAudio->rules.resize(3);
    gAudio->loadPack();
    beginGame();
    EXPECT_EQ(gAudio->rules.size(), 3u);
}

TEST_F(audioGame, unsafeFileNamesAreNeverOpened) {
    writeWav(folder.file("outside.wav"), sine(440, 1000, 0.02));
    std::filesystem::create_directories(packFolder + "/sub");
    writeWav(packFolder + "/sub/inside.wav", sine(440, 1000, 0.02));
    writePackFile(packFolder, "<mp3>../outside.wav\n<mp3>sub\\inside.wav\n<mp3>" + folder.file("outside.wav") +
                                  "\n<mp3>sub/../../outside.wav\n<mp3>sub/inside.wav\n");
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), 5u);
    EXPECT_EQ(gAudio->chunks[0], nullptr);
    EXPECT_NE(gAudio->chunks[1], nullptr);
    EXPECT_EQ(gAudio->chunks[2], nullptr);
    EXPECT_EQ(gAudio->chunks[3], nullptr);
    EXPECT_NE(gAudio->chunks[4], nullptr);
}

// A named pipe listed as an audio file is not opened: the game's start would wait for a
// writer to the pipe.
TEST_F(audioGame, aNamedPipeListedAsAnAudioFileDoesNotHoldTheStart) {
    writeWav(packFolder + "/a.wav", sine(440, 1000, 0.02));
    namedPipe pipe(packFolder + "/pipe.ogg");
    ASSERT_TRUE(pipe.made);
    writePackFile(packFolder, "<mp3>pipe.ogg\n<mp3>a.wav\n");
    beginGame();
    EXPECT_FALSE(pipe.readerWaited());
    ASSERT_EQ(gAudio->chunks.size(), 2u);
    EXPECT_EQ(gAudio->chunks[0], nullptr);
    EXPECT_NE(gAudio->chunks[1], nullptr);
}

// After an earlier game closed the mixer, one that cannot open it must not reach the
// mixer's freed channels; its rules still replace values.
TEST_F(audioGame, aGameWhoseMixerDoesNotOpenRunsSilentAndKeepsItsRules) {
    writeWav(packFolder + "/a.wav", sine(440, 1000, 0.2));
    writePackFile(packFolder, "<mp3>a.wav\n<music>0,10,N,0,Y,42,0,0,,N,\n<music>0,11,N,0,N,0,2,0,,N,\n");
    beginGame();
    endGame();
    // The mixer starts SDL's audio itself when it is down; with no such driver it cannot.
    const std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    createGameObjects();
    resetGameObjects();
    gAudio->start();
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(gAudio->chunks.size(), 1u);
    EXPECT_EQ(gAudio->chunks[0], nullptr);
    cpuBusWrite(0x10, 1);
    EXPECT_EQ(gSysMemory->ram[0x10], 0x42);
    EXPECT_EQ(gAudio->currentTrack, 0);
    EXPECT_EQ(gAudio->currentChannel, -1);
    cpuBusWrite(0x11, 1);
    gAudio->setSilenced(true);
    gAudio->setSilenced(false);
    gAudio->resumeTrack();
    gAudio->stop();
    destroyGameObjects();
    SDL_Quit();
}

}  // namespace
