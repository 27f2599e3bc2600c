// Each audio format's length and rate, told from headers written here, and the bound
// that stops a decode whose file holds more than its headers say.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/audioMeasure.h"
#include "audio/decodeLimit.h"
#include "tests/audio/flacFile.h"
#include "tests/audio/id3Tag.h"

namespace {

using bytes = std::vector<uint8_t>;

void le(bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void be(bytes& b, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void text(bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

bytes wave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataLength, size_t dataBytes) {
    bytes b;
    text(b, "RIFF");
    le(b, 36 + dataBytes, 4);
    text(b, "WAVEfmt ");
    le(b, 16, 4);
    le(b, tag, 2);
    le(b, channels, 2);
    le(b, rate, 4);
    le(b, rate * channels * bits / 8, 4);
    le(b, channels * bits / 8, 2);
    le(b, bits, 2);
    text(b, "LIST");  // a chunk to step over
    le(b, 3, 4);
    b.insert(b.end(), 4, 0);  // three bytes and the pad byte
    text(b, "data");
    le(b, dataLength, 4);
    b.insert(b.end(), dataBytes, 0);
    return b;
}

bytes aiff(uint16_t channels, uint32_t frames, uint32_t rate) {
    bytes b;
    text(b, "FORM");
    be(b, 4 + 26 + 16 + frames * channels * 2, 4);
    text(b, "AIFFCOMM");
    be(b, 18, 4);
    be(b, channels, 2);
    be(b, frames, 4);
    be(b, 16, 2);
    // The rate as an 80-bit float: exponent, then the 64-bit mantissa with its top bit set.
    int exponent = 63;
    uint64_t mantissa = rate;
    while (!(mantissa & (uint64_t(1) << 63))) {
        mantissa <<= 1;
        --exponent;
    }
    be(b, 16383 + exponent, 2);
    be(b, mantissa, 8);
    text(b, "SSND");
    be(b, 8 + frames * channels * 2, 4);
    b.insert(b.end(), 8 + frames * channels * 2, 0);
    return b;
}

// An Ogg page carrying one packet, CRC left out (the measure does not check it).
void oggPage(bytes& b, uint64_t granule, const bytes& packet) {
    text(b, "OggS");
    b.push_back(0);
    b.push_back(0);
    le(b, granule, 8);
    le(b, 0x1234, 4);  // serial
    le(b, 0, 4);
    le(b, 0, 4);
    b.push_back(1);
    b.push_back(static_cast<uint8_t>(packet.size()));
    b.insert(b.end(), packet.begin(), packet.end());
}

bytes vorbis(uint32_t rate, uint64_t lastGranule) {
    bytes id = {1};
    text(id, "vorbis");
    le(id, 0, 4);
    id.push_back(2);
    le(id, rate, 4);
    le(id, 0, 4);
    le(id, 128000, 4);
    le(id, 0, 4);
    id.push_back(0xB8);
    id.push_back(1);
    bytes b;
    oggPage(b, 0, id);
    oggPage(b, 1000, bytes(200, 0x55));
    oggPage(b, lastGranule, bytes(100, 0x55));
    return b;
}

bytes opus(uint64_t lastGranule) {
    bytes id;
    text(id, "OpusHead");
    id.push_back(1);
    id.push_back(2);
    le(id, 312, 2);  // pre-skip
    le(id, 1, 4);    // the source's rate, for show
    le(id, 0, 3);
    bytes b;
    oggPage(b, 0, id);
    oggPage(b, lastGranule, bytes(100, 0x55));
    return b;
}

// MPEG-1 layer III frames at 44,100 Hz, stereo, of the given bitrate indexes in turn
// (9: 128 kbit/s, 14: 320, 1: 32), padded with zeros, filling fileBytes.
bytes mp3Frames(bytes b, size_t fileBytes, std::vector<uint8_t> bitrates) {
    static constexpr uint32_t kbits[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    for (size_t n = 0;; ++n) {
        const uint8_t index = bitrates[n % bitrates.size()];
        const size_t frame = 144 * kbits[index] * 1000 / 44100;
        if (b.size() + frame > fileBytes) break;
        b.insert(b.end(), {0xFF, 0xFB, static_cast<uint8_t>(index << 4), 0x00});
        b.insert(b.end(), frame - 4, 0);
    }
    return b;
}

// 128 kbit/s frames behind a small tag; with a Xing frame count or not.
bytes mp3(size_t fileBytes, uint32_t xingFrames) {
    bytes b = id3Tag(20);
    if (!xingFrames) return mp3Frames(b, fileBytes, {9});
    b.insert(b.end(), {0xFF, 0xFB, 0x90, 0x00});
    b.insert(b.end(), 32, 0);
    text(b, "Xing");
    be(b, 1, 4);
    be(b, xingFrames, 4);
    b.resize(fileBytes, 0);
    return b;
}

bytes midi(uint16_t division, uint32_t noteTicks, uint32_t tempo) {
    bytes track = {0x00, 0xFF, 0x51, 0x03};
    be(track, tempo, 3);
    track.insert(track.end(), {0x00, 0x90, 60, 100});
    // The delta as a variable-length number.
    bytes delta;
    delta.push_back(noteTicks & 0x7F);
    for (uint32_t rest = noteTicks >> 7; rest; rest >>= 7) delta.insert(delta.begin(), 0x80 | (rest & 0x7F));
    track.insert(track.end(), delta.begin(), delta.end());
    track.insert(track.end(), {60, 0, 0x00, 0xFF, 0x2F, 0x00});  // running status: a note on at 0 ends it
    bytes b;
    text(b, "MThd");
    be(b, 6, 4);
    be(b, 0, 2);
    be(b, 1, 2);
    be(b, division, 2);
    text(b, "MTrk");
    be(b, track.size(), 4);
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

audioMeasure measure(const bytes& b) {
    std::FILE* file = std::tmpfile();
    std::fwrite(b.data(), 1, b.size(), file);
    std::fflush(file);
    const audioMeasure m = measureAudioFile(file, 44100);
    std::fclose(file);
    return m;
}

struct measureCase {
    const char* what;
    bytes file;
    audioKind kind;
    bool lengthKnown;
    double seconds;          // at the output rate, when known
    const char* refusalPart;  // empty when not refused
};

constexpr double secondBytes = 44100.0 * outputFrameBytes;

TEST(audioMeasure, eachFormatTellsItsLengthOrIsRefusedForItsRate) {
    const measureCase cases[] = {
        {"wave 16-bit mono", wave(1, 1, 22050, 16, 44100, 44100), audioKind::wave, true, 1, ""},
        {"wave 8-bit stereo", wave(1, 2, 8000, 8, 16000, 16000), audioKind::wave, true, 1, ""},
        {"wave data longer than the file", wave(1, 1, 8000, 8, 0xFFFFFFF0, 8000), audioKind::wave, true, 1, ""},
        {"wave ADPCM, at most 4 bits a sample", wave(0x11, 1, 8000, 4, 4000, 4000), audioKind::wave, true, 1, ""},
        {"wave 1 Hz", wave(1, 1, 1, 8, 1000, 1000), audioKind::wave, false, 0, "1 Hz"},
        {"wave 999 Hz", wave(1, 1, 999, 8, 1000, 1000), audioKind::wave, false, 0, "999 Hz"},
        {"wave 384,001 Hz", wave(1, 1, 384001, 8, 1000, 1000), audioKind::wave, false, 0, "384001 Hz"},
        {"aiff", aiff(2, 32000, 32000), audioKind::aiff, true, 1, ""},
        {"aiff 1 Hz", aiff(1, 100, 1), audioKind::aiff, false, 0, "1 Hz"},
        {"vorbis", vorbis(48000, 96000), audioKind::vorbis, true, 2, ""},
        {"vorbis 1 Hz", vorbis(1, 96000), audioKind::vorbis, false, 0, "1 Hz"},
        {"opus decodes at 48 kHz", opus(48000 + 312), audioKind::opus, true, 1, ""},
        {"flac two hours", flacStreamInfo(44100, 44100ull * 7200), audioKind::flac, true, 7200, ""},
        {"flac 1 Hz", flacStreamInfo(1, 7200), audioKind::flac, false, 0, "1 Hz"},
        {"flac without a count", flacStreamInfo(44100, 0), audioKind::flac, false, 0, ""},
        {"mp3 of a constant bitrate", mp3(160000, 0), audioKind::mp3, true, 10, ""},
        {"mp3 with a Xing count", mp3(2000, 3828), audioKind::mp3, true, 3828 * 1152 / 44100.0, ""},
        // 383 frames of 1,152 samples, behind cover art that hides them from the first 64 KiB.
        {"mp3 behind an 80 KiB tag", mp3Frames(id3Tag(80 * 1024), 80 * 1024 + 383 * 417, {9}), audioKind::mp3,
         true, 383 * 1152 / 44100.0, ""},
        // Loud frames first, then quiet ones: the first frame's bitrate would tell a fifth.
        {"mp3 of varying bitrate without a count", mp3Frames(id3Tag(20), 20 + 200 * (1044 + 104), {14, 1}),
         audioKind::mp3, true, 400 * 1152 / 44100.0, ""},
        // 960 ticks at 96 a beat, a beat of a second: 10 seconds, and 5 to ring out.
        {"midi", midi(96, 960, 1000000), audioKind::midi, true, 15, ""},
        {"midi, one long note", midi(96, 0x0FFFFFFF, 500000), audioKind::midi, true, 0x0FFFFFFF / 192.0 + 5, ""},
        {"something else", bytes(100, 7), audioKind::other, false, 0, ""},
    };
    for (const measureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const audioMeasure m = measure(c.file);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.lengthKnown, c.lengthKnown);
        if (c.lengthKnown) {
            EXPECT_NEAR(m.decodedBytes / secondBytes, c.seconds, 0.01 + c.seconds * 0.001);
        }
        if (*c.refusalPart) {
            EXPECT_NE(m.refusal.find(c.refusalPart), std::string::npos) << m.refusal;
        } else {
            EXPECT_EQ(m.refusal, "");
        }
    }
}

TEST(decodeLimit, aBoundThreadGetsNoBlockPastItsBoundNorMoreInAll) {
    installDecodeLimit();
    void* before = SDL_malloc(1000);
    ASSERT_NE(before, nullptr);
    {
        const decodeLimit limit(4096, 10000);
        void* small = SDL_malloc(4096);
        EXPECT_NE(small, nullptr);
        EXPECT_FALSE(limit.reached());
        EXPECT_EQ(SDL_realloc(small, 4097), nullptr);
        EXPECT_TRUE(limit.reached());
        EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr) << "an overflowing count is refused";
        // 4,096 and 4,096 fit the 10,000 held; a third block does not, until one is freed.
        void* second = SDL_calloc(1, 4096);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(SDL_malloc(4096), nullptr);
        void* shrunk = SDL_realloc(second, 1000);
        ASSERT_NE(shrunk, nullptr);
        void* third = SDL_malloc(4096);
        EXPECT_NE(third, nullptr) << "a shrunk block holds only its new size";
        SDL_free(third);
        SDL_free(shrunk);
        SDL_free(small);
        // A block from before the bound is freed as ever, and gives back nothing.
        SDL_free(before);
        void* first = SDL_malloc(4096);
        void* next = SDL_malloc(4096);
        EXPECT_NE(first, nullptr);
        EXPECT_NE(next, nullptr);
        EXPECT_EQ(SDL_malloc(4096), nullptr);
        SDL_free(first);
        SDL_free(next);
    }
    void* after = SDL_malloc(1 << 20);
    EXPECT_NE(after, nullptr) << "outside the scope nothing is bound";
    SDL_free(after);
}

}  // namespace
