// The audio files packs are made of, as common tools write them, through a game's
// start: each loads whole at the output rate, as long as its sound, each channel's tone
// at its own pitch from the middle to the end.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audioMeasure.h"
#include "tests/audio/id3Tag.h"
#include "tests/audio/packLoadFixture.h"
#include "tests/audio/vorbisFile.h"
#include "tests/support/soundAnalysis.h"

namespace {

constexpr double leftHz = 440, rightHz = 550;
constexpr double amplitude = 0.3;  // of full scale
constexpr uint32_t outputRate = 44100;

// A tone, 440 Hz on the left and 550 on the right (a mono file has the left), as a
// plain PCM wave file of 8 or 16 bits.
std::vector<uint8_t> waveTone(uint32_t rate, uint16_t channels, uint16_t bits, double seconds) {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t sampleBytes = bits / 8, dataBytes = frames * channels * sampleBytes;
    std::vector<uint8_t> b;
    const auto text = [&](const char* s) { b.insert(b.end(), s, s + 4); };
    const auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    text("RIFF");
    le(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);
    le(channels, 2);
    le(rate, 4);
    le(rate * channels * sampleBytes, 4);
    le(channels * sampleBytes, 2);
    le(bits, 2);
    text("data");
    le(dataBytes, 4);
    b.reserve(b.size() + dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        for (uint16_t c = 0; c < channels; ++c) {
            const double v = amplitude * std::sin(2 * M_PI * (c ? rightHz : leftHz) * i / rate);
            if (bits == 8) b.push_back(static_cast<uint8_t>(std::lround(128 + 127 * v)));
            else le(static_cast<uint16_t>(static_cast<int16_t>(std::lround(32767 * v))), 2);
        }
    }
    return b;
}

// One channel of frames [from, from + count) of a chunk of the mixer's format.
std::vector<uint16_t> channelOf(const Mix_Chunk* chunk, int channel, size_t from, size_t count) {
    const auto* samples = reinterpret_cast<const uint16_t*>(chunk->abuf);
    std::vector<uint16_t> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = samples[2 * (from + i) + channel];
    return out;
}

// The tone's frequency from its rises through the middle of its range, as pitchOf
// finds it, but a rise counts only once the sound has been a tenth of the range below
// the middle, so that the noise of 4-bit samples adds none.
double steadyPitch(const std::vector<uint16_t>& s, double rate = outputRate) {
    const auto range = std::minmax_element(s.begin(), s.end());
    const double middle = (*range.first + *range.second) / 2.0, low = middle - (*range.second - *range.first) / 10.0;
    double first = -1, last = -1;
    int rises = 0;
    bool armed = false;
    for (size_t i = 1; i < s.size(); ++i) {
        armed = armed || s[i] < low;
        if (!armed || s[i - 1] >= middle || s[i] < middle) continue;
        const double at = static_cast<double>(i - 1) + (middle - s[i - 1]) / (s[i] - s[i - 1]);
        if (first < 0) first = at;
        last = at;
        ++rises;
        armed = false;
    }
    return rises > 1 ? (rises - 1) * rate / (last - first) : 0.0;
}

struct packFile {
    std::string name;
    double seconds;
    bool stereo;
    double lengthSlack;  // seconds the decoder may add or leave out (an MP3 encoder's delay)
};

void runCommand(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

class packFormats : public packLoadTest {
protected:
    // One game with the files as its pack: each loaded with the right length and pitch.
    void checkPack(const std::vector<packFile>& files) {
        std::vector<std::string> names;
        for (const packFile& f : files) names.push_back(f.name);
        packFiles(names);
        beginGame();
        ASSERT_EQ(gAudio->chunks.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i) checkChunk(files[i], gAudio->chunks[i]);
        endGame();
        for (const std::string& line : logLines()) ADD_FAILURE() << line;
        for (const std::string& name : names) std::filesystem::remove(packFolder + "/" + name);
        std::filesystem::remove(folders.logFile);
    }

    void checkChunk(const packFile& f, const Mix_Chunk* chunk) {
        SCOPED_TRACE(f.name);
        ASSERT_NE(chunk, nullptr);
        const size_t frames = chunk->alen / outputFrameBytes;
        EXPECT_NEAR(static_cast<double>(frames) / outputRate, f.seconds, f.lengthSlack + 2.0 / outputRate);
        // A second from the middle on, and a quarter second half a second before the end.
        const size_t middle = frames / 2, end = frames - outputRate / 2;
        for (int channel = 0; channel < 2; ++channel) {
            const double hz = f.stereo && channel == 1 ? rightHz : leftHz;
            const std::vector<uint16_t> mid = channelOf(chunk, channel, middle, outputRate);
            EXPECT_NEAR(steadyPitch(mid), hz, 0.1) << "channel " << channel;
            const std::vector<uint16_t> last = channelOf(chunk, channel, end, outputRate / 4);
            EXPECT_GT(amplitudeAt(last, 0, last.size(), hz), 0.8 * amplitude * 32767) << "channel " << channel;
        }
    }
};

// 8 and 16 bits, mono and stereo, five seconds and three minutes, at each rate: the
// files of one rate are one pack; then 24 and 32-bit integers and 32 and 64-bit floats.
TEST_F(packFormats, waveFilesLoadAtEveryRateBitDepthAndChannelCount) {
    for (uint32_t rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000}) {
        SCOPED_TRACE(rate);
        std::vector<packFile> files;
        for (double seconds : {5, 180})
            for (uint16_t channels : {1, 2})
                for (uint16_t bits : {8, 16}) {
                    const std::string name = std::to_string(rate) + "-" + std::to_string(channels) + "-" +
                                             std::to_string(bits) + "-" + std::to_string(int(seconds)) + ".wav";
                    writeFileBytes(packFolder + "/" + name, waveTone(rate, channels, bits, seconds));
                    files.push_back({name, seconds, channels == 2, 0});
                }
        checkPack(files);
    }
    // The wider samples, as sox writes them (in the extensible format).
    std::vector<packFile> wide;
    for (const char* encoding : {"-b 24 -e signed-integer", "-b 32 -e signed-integer", "-b 32 -e floating-point",
                                 "-b 64 -e floating-point"}) {
        const std::string name = "wide" + std::to_string(wide.size()) + ".wav";
        runCommand(std::string("sox -n -r 48000 -c 2 ") + encoding + " '" + packFolder + "/" + name +
                   "' synth 5 sine 440 sine 550 vol 0.3");
        wide.push_back({name, 5, true, 0});
    }
    checkPack(wide);
}

// The files the mixer's own loader converts, three minutes each at rates of their own:
// AIFF, and WAV of A-law, mu-law and ADPCM samples.
TEST_F(packFormats, filesTheMixerConvertsLoadAtEveryRate) {
    const std::pair<const char*, const char*> made[] = {
        {"a.aiff", "-r 22050 -c 2 -b 16"},      {"b.aiff", "-r 11025 -c 1 -b 8"},
        {"alaw.wav", "-r 22050 -c 2 -e a-law"}, {"ulaw.wav", "-r 8000 -c 1 -e u-law"},
        // sox's IMA encoder garbles a second channel.
        {"ima.wav", "-r 22050 -c 1 -e ima-adpcm"}, {"ms.wav", "-r 48000 -c 2 -e ms-adpcm"}};
    std::vector<packFile> files;
    for (const auto& [name, format] : made) {
        const bool stereo = std::string(format).find("-c 2") != std::string::npos;
        runCommand(std::string("sox -n ") + format + " '" + packFolder + "/" + name + "' synth 180 sine 440" +
                   (stereo ? " sine 550" : "") + " vol 0.3");
        // ADPCM's last block is whole, a few milliseconds of silence at most.
        files.push_back({name, 180, stereo, 0.02});
    }
    checkPack(files);
}

// Ogg Vorbis, FLAC of 16 and 24 bits, and MP3 of a constant and a varying bitrate (with
// the encoder's frame count and without), each bare and behind 80 KiB of cover art.
TEST_F(packFormats, compressedFilesLoadAsTheirToolsWriteThem) {
    const std::string dir = packFolder + "/";
    writeFileBytes(dir + "tone.ogg", vorbisTone(5, 44100, 2));
    std::vector<packFile> files = {{"tone.ogg", 5, true, 0}};
    for (int bits : {16, 24}) {
        const std::string name = "tone" + std::to_string(bits) + ".flac";
        runCommand("sox -n -r 44100 -c 2 -b " + std::to_string(bits) + " '" + dir + name +
                   "' synth 5 sine 440 sine 550 vol 0.3");
        files.push_back({name, 5, true, 0});
    }
    writeFileBytes(dir + "source.wav", waveTone(44100, 2, 16, 10));
    const std::pair<const char*, const char*> encodings[] = {
        {"cbr", "-b 128"}, {"vbr", "-V 2"}, {"vbr-uncounted", "-V 2 -t"}};
    const std::vector<uint8_t> cover = id3Tag(80 * 1024);
    for (const auto& [kind, options] : encodings) {
        const std::string name = std::string(kind) + ".mp3";
        runCommand(std::string("lame --quiet ") + options + " '" + dir + "source.wav' '" + dir + name + "'");
        std::vector<uint8_t> tagged = cover;
        const std::vector<uint8_t> bare = readFileBytes(dir + name);
        tagged.insert(tagged.end(), bare.begin(), bare.end());
        writeFileBytes(dir + "art-" + name, tagged);
        // The encoder's delay and its last frame's padding: some 50 ms at most.
        files.push_back({name, 10, true, 0.06});
        files.push_back({"art-" + name, 10, true, 0.06});
    }
    std::filesystem::remove(dir + "source.wav");
    checkPack(files);
}

}  // namespace
