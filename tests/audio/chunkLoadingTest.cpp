// The pack's chunks at a game start: refused files (rates, the budget) are null chunks
// with one log line each, and the others load at their own indexes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <sstream>

#include "audio/audioMeasure.h"
#include "audio/vorbisDecode.h"
#include "tests/audio/flacFile.h"
#include "tests/audio/packLoadFixture.h"
#include "tests/audio/vorbisFile.h"

namespace {

using chunkLoadingTest = packLoadTest;

constexpr uint32_t secondBytes = 44100 * outputFrameBytes;

TEST_F(chunkLoadingTest, ratesOutsideTheRangeAreRefusedWithALogLine) {
    const uint32_t rates[] = {1, 999, 1000, 44100, 384000, 384001};
    std::vector<std::string> files;
    for (uint32_t rate : rates) {
        files.push_back(std::to_string(rate) + ".wav");
        writeWav(packFolder + "/" + files.back(), std::vector<int16_t>(100, 1000), rate);
    }
    packFiles(files);
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), files.size());
    const bool loaded[] = {false, false, true, true, true, false};
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(gAudio->chunks[i] != nullptr, loaded[i]) << files[i];
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("1.wav"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("1 Hz"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("999.wav"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("384001.wav"), std::string::npos) << lines[2];
}

// In file order: the file that would pass the budget is refused, the files before it
// load whole, and a later file that still fits loads too.
TEST_F(chunkLoadingTest, aPackPastItsBudgetLoadsTheFilesBeforeTheOneThatPassesIt) {
    const double seconds[] = {1, 0.25, 1, 2, 0.5, 0.5};
    std::vector<std::string> files;
    for (size_t i = 0; i < std::size(seconds); ++i) {
        files.push_back("f" + std::to_string(i) + ".wav");
        writeWav(packFolder + "/" + files.back(), sine(440, 1000, seconds[i]));
    }
    files.insert(files.begin() + 2, "missing.wav");
    packFiles(files);
    gAudio->packAudioLimit = 3 * secondBytes;
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), files.size());
    // 1 + 0.25 + 1 fit, 2 would pass, 0.5 fits, the next 0.5 would pass.
    const double loadedSeconds[] = {1, 0.25, 0, 1, 0, 0.5, 0};
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        Mix_Chunk* chunk = gAudio->chunks[i];
        if (loadedSeconds[i] == 0) {
            EXPECT_EQ(chunk, nullptr);
            continue;
        }
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(chunk->alen, static_cast<uint32_t>(loadedSeconds[i] * secondBytes));
    }
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u) << "the missing file is not refused, only absent";
    EXPECT_NE(lines[0].find("f3.wav"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("budget"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("f5.wav"), std::string::npos) << lines[1];
}

// Files of the shared hostile set: each refused at once, before its sound is decoded.
TEST_F(chunkLoadingTest, hostileFilesAreRefusedBeforeTheyAreDecoded) {
    const std::filesystem::path repro = MIRVO_REPRO;
    const std::filesystem::path wav = repro / "wav-1hz-1k.wav";
    if (!std::filesystem::exists(wav)) GTEST_SKIP() << wav << " is missing";
    std::filesystem::copy_file(wav, packFolder + "/hostile.wav");
    // One note held for 2^28 ticks, some 16 days at 120 beats a minute.
    const std::vector<uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                       'M', 'T', 'r', 'k', 0, 0, 0, 16, 0x00, 0x90, 60, 100,
                                       0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00, 0};
    writeFileBytes(packFolder + "/long.mid", midi);
    packFiles({"hostile.wav", "long.mid"});
    // Less than the ten minutes the note is cut to.
    gAudio->packAudioLimit = 300 * secondBytes;
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), 2u);
    EXPECT_EQ(gAudio->chunks[0], nullptr);
    EXPECT_EQ(gAudio->chunks[1], nullptr);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("hostile.wav"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("rate"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("long.mid"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("budget"), std::string::npos) << lines[1];
}

// Ogg Vorbis files decode side by side to exactly what the mixer's own loader makes of
// them; their length comes from their last page, so one past the budget is refused.
TEST_F(chunkLoadingTest, vorbisFilesDecodeAsTheMixersLoaderDoesWithinTheBudget) {
    struct tone {
        double seconds;
        long rate;
        int channels;
    };
    const tone tones[] = {{1, 22050, 1}, {2, 44100, 2}, {1.5, 48000, 2}, {0.5, 8000, 1},
                          {1, 44100, 1}, {0.25, 32000, 2}, {3, 44100, 2}};
    std::vector<std::string> files;
    for (const tone& t : tones) {
        files.push_back(std::to_string(files.size()) + ".ogg");
        const std::vector<uint8_t> bytes = vorbisTone(t.seconds, t.rate, t.channels);
        ASSERT_FALSE(bytes.empty());
        writeFileBytes(packFolder + "/" + files.back(), bytes);
    }
    packFiles(files);
    // All but the last fit: 7.25 seconds of the 8.
    gAudio->packAudioLimit = 8 * secondBytes;
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), files.size());
    for (size_t i = 0; i + 1 < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        ASSERT_NE(gAudio->chunks[i], nullptr);
        Mix_Chunk* own = Mix_LoadWAV((packFolder + "/" + files[i]).c_str());
        ASSERT_NE(own, nullptr) << Mix_GetError();
        EXPECT_NEAR(gAudio->chunks[i]->alen, tones[i].seconds * secondBytes, secondBytes / 50);
        ASSERT_EQ(gAudio->chunks[i]->alen, own->alen);
        EXPECT_EQ(std::memcmp(gAudio->chunks[i]->abuf, own->abuf, own->alen), 0);
        Mix_FreeChunk(own);
    }
    EXPECT_EQ(gAudio->chunks.back(), nullptr);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("6.ogg"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("budget"), std::string::npos) << lines[0];
}

// A long Vorbis file decodes in parts on several cores, to the same bytes as the mixer's
// loader; one with a damaged page in the middle is decoded again whole, as before.
TEST_F(chunkLoadingTest, longVorbisFilesDecodeInPartsToTheMixersBytes) {
    std::vector<uint8_t> whole = vorbisTone(12, 44100, 2);
    ASSERT_FALSE(whole.empty());
    std::vector<uint8_t> damaged = whole;
    damaged[damaged.size() / 2] ^= 0x55;  // fails its page's checksum
    writeFileBytes(packFolder + "/long.ogg", whole);
    writeFileBytes(packFolder + "/damaged.ogg", damaged);
    packFiles({"long.ogg", "damaged.ogg"});
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), 2u);
    ASSERT_NE(gAudio->chunks[0], nullptr);
    Mix_Chunk* own = Mix_LoadWAV((packFolder + "/long.ogg").c_str());
    ASSERT_NE(own, nullptr) << Mix_GetError();
    EXPECT_EQ(gAudio->chunks[0]->alen, 12u * secondBytes);
    EXPECT_TRUE(gAudio->chunks[0]->alen == own->alen &&
                std::memcmp(gAudio->chunks[0]->abuf, own->abuf, own->alen) == 0);
    Mix_FreeChunk(own);
    // The whole decode goes on past the damaged page.
    ASSERT_NE(gAudio->chunks[1], nullptr);
    std::FILE* file = std::fopen((packFolder + "/damaged.ogg").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    bool full = false;
    Mix_Chunk* straight = decodeVorbis(file, 12 * secondBytes, 16 * secondBytes, full);
    std::fclose(file);
    ASSERT_NE(straight, nullptr);
    EXPECT_LT(straight->alen, 12u * secondBytes) << "the damaged page's sound is left out";
    EXPECT_TRUE(gAudio->chunks[1]->alen == straight->alen &&
                std::memcmp(gAudio->chunks[1]->abuf, straight->abuf, straight->alen) == 0);
    Mix_FreeChunk(straight);
    EXPECT_TRUE(logLines().empty());
}

// A Creative Voice file of one block of the given rate: a format whose length the
// headers do not tell, so only the decode's bound stands between it and the memory.
std::vector<uint8_t> voiceFile(uint32_t rate, size_t samples) {
    std::vector<uint8_t> b;
    const char magic[] = "Creative Voice File\x1A";
    b.insert(b.end(), magic, magic + 20);
    b.insert(b.end(), {0x1A, 0x00, 0x14, 0x01, 0x1F, 0x11});  // header size, version, its check
    const uint32_t length = static_cast<uint32_t>(12 + samples);
    b.insert(b.end(), {9, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16)});
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(rate >> (8 * i)));
    b.insert(b.end(), {8, 1, 0, 0, 0, 0, 0, 0});  // 8 bits, mono, unsigned PCM, reserved
    b.insert(b.end(), samples, 0x80);
    b.push_back(0);  // the last block
    return b;
}

TEST_F(chunkLoadingTest, aDecodeThatPassesItsBoundIsRefused) {
    writeFileBytes(packFolder + "/fine.voc", voiceFile(22050, 22050));
    // 4,000 samples at 1 Hz would resample to some 700 MB.
    writeFileBytes(packFolder + "/slow.voc", voiceFile(1, 4000));
    packFiles({"fine.voc", "slow.voc"});
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), 2u);
    ASSERT_NE(gAudio->chunks[0], nullptr) << "a voice file of a usual rate loads";
    EXPECT_NEAR(gAudio->chunks[0]->alen, secondBytes, secondBytes / 100);
    EXPECT_EQ(gAudio->chunks[1], nullptr);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("slow.voc"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("unknown length"), std::string::npos) << lines[0];
}

// The mixer decodes a FLAC file into small pieces and joins them at the end, so no one
// block shows a file that holds far more than its header says: what a decode holds in
// all is bound as well.
TEST_F(chunkLoadingTest, aDecodeIsBoundInAllItHoldsNotOnlyInItsLargestBlock) {
    // An hour of silence, 635 MB decoded, in a file of 400 KB whose header says a second.
    const uint32_t hourFrames = 3600 * 44100 / 4096;
    writeFileBytes(packFolder + "/short.flac", flacSilence(11, 11 * 4096));
    writeFileBytes(packFolder + "/liar.flac", flacSilence(hourFrames, 44100));
    packFiles({"short.flac", "liar.flac"});
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    beginGame();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    ASSERT_EQ(gAudio->chunks.size(), 2u);
    ASSERT_NE(gAudio->chunks[0], nullptr) << "an honest FLAC file loads";
    EXPECT_EQ(gAudio->chunks[0]->alen, 11u * 4096 * outputFrameBytes);
    EXPECT_EQ(gAudio->chunks[1], nullptr);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kilobytes more at the peak";
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("liar.flac"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("longer than its headers say"), std::string::npos) << lines[0];
}

// A wave file whose data chunk says more than the file holds plays what it holds, as
// far as its last whole frame, and the log says what was found.
TEST_F(chunkLoadingTest, aWaveFileShorterThanItsHeaderPlaysWhatItHoldsWithALogLine) {
    struct cutCase {
        const char* name;
        uint32_t claimedBytes;
        size_t heldSamples;
        const char* found;
    };
    const cutCase cases[] = {
        {"cut.wav", 10 * 44100 * 2, 44100, "says 882000 bytes of sound (10.0 s) but it holds 88200 (1.0 s)"},
        {"huge.wav", 0xFFFFFFF0, 512, "says 4294967280 bytes of sound (48695.8 s) but it holds 1024 (0.0 s)"},
    };
    std::vector<std::string> files;
    for (const cutCase& c : cases) {
        files.push_back(c.name);
        writeWav(packFolder + "/" + c.name, sine(441, 8000, static_cast<double>(c.heldSamples) / 44100));
        // The data chunk's length, the header's last field.
        std::fstream f(packFolder + "/" + c.name, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        for (int i = 0; i < 4; ++i) f.put(static_cast<char>(c.claimedBytes >> (8 * i)));
    }
    packFiles(files);
    beginGame();
    ASSERT_EQ(gAudio->chunks.size(), files.size());
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        ASSERT_NE(gAudio->chunks[i], nullptr);
        EXPECT_NEAR(gAudio->chunks[i]->alen, cases[i].heldSamples * outputFrameBytes, 2 * outputFrameBytes);
        EXPECT_EQ(lines[i], "Audio pack file " + files[i] + ": its header " + cases[i].found + ", which play.");
    }
}

}  // namespace
