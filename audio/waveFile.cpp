#include "audio/waveFile.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/pcmOutput.h"
#include "audio/rateConverter.h"
#include "core/apu.h"
#include "core/fileRead.h"

namespace {

// Chunks walked before giving up on finding the sound.
constexpr int mostChunks = 4096;
// The file's sound is read this many frames at a time.
constexpr uint64_t pieceFrames = 65536;

constexpr uint32_t pcmTag = 1, floatTag = 3, extensibleTag = 0xFFFE;

uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }

size_t readAt(std::FILE* file, uint64_t offset, uint8_t* to, size_t count) {
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return 0;
    return std::fread(to, 1, count, file);
}

// The converter's format of a streamable layout's samples; 24-bit samples are widened
// to 32 bits first, 64-bit floats narrowed to 32.
SDL_AudioFormat streamFormat(const waveLayout& w) {
    if (w.tag == floatTag) return AUDIO_F32LSB;
    switch (w.bits) {
    case 8: return AUDIO_U8;
    case 16: return AUDIO_S16LSB;
    default: return AUDIO_S32LSB;
    }
}

// The first count bytes of piece in the converter's format, in place (piece has room
// for a third more); their new length.
size_t widen(const waveLayout& w, std::vector<uint8_t>& piece, size_t count) {
    if (w.tag == pcmTag && w.bits == 24) {
        const size_t samples = count / 3;
        for (size_t i = samples; i-- > 0;) {
            const uint8_t* s = piece.data() + 3 * i;
            const uint8_t b0 = s[0], b1 = s[1], b2 = s[2];
            uint8_t* d = piece.data() + 4 * i;
            d[0] = 0, d[1] = b0, d[2] = b1, d[3] = b2;
        }
        return samples * 4;
    }
    if (w.tag == floatTag) {
        // Floats outside what a sample can be (infinities, NaNs, the range of doubles)
        // are silence, so that no conversion meets them.
        const size_t bytes = w.bits / 8, samples = count / bytes;
        for (size_t i = 0; i < samples; ++i) {
            double value;
            if (bytes == 8) {
                SDL_memcpy(&value, piece.data() + 8 * i, 8);
            } else {
                float single;
                SDL_memcpy(&single, piece.data() + 4 * i, 4);
                value = single;
            }
            const float sample = std::isfinite(value) && std::abs(value) <= 1e6 ? static_cast<float>(value) : 0.0f;
            SDL_memcpy(piece.data() + 4 * i, &sample, 4);
        }
        return samples * 4;
    }
    return count;
}

// Takes what the stream has ready as float frames.
bool takeFloats(SDL_AudioStream* stream, std::vector<float>& frames) {
    const int available = SDL_AudioStreamAvailable(stream);
    frames.resize(static_cast<size_t>(available) / sizeof(float));
    return available == 0 || SDL_AudioStreamGet(stream, frames.data(), available) == available;
}

// A file's sound on its way to the mixer's format: at the output rate already, straight
// into the chunk through SDL's converter; else its samples to two channels of floats at
// their own rate by SDL's stream, then to the output rate by a converter of this
// program's own, then into the chunk.
class waveConversion {
public:
    waveConversion(const waveLayout& w, size_t expectedBytes, size_t largestBlock)
        : layout(w), out(expectedBytes, largestBlock) {
        if (w.rate == static_cast<uint32_t>(outputSampleRate)) return;
        toFrames = SDL_NewAudioStream(streamFormat(w), static_cast<Uint8>(w.channels), static_cast<int>(w.rate),
                                      AUDIO_F32SYS, mixerChannels, static_cast<int>(w.rate));
        rate = std::make_unique<rateConverter>(w.rate, outputSampleRate);
    }
    ~waveConversion() { SDL_FreeAudioStream(toFrames); }
    waveConversion(const waveConversion&) = delete;
    waveConversion& operator=(const waveConversion&) = delete;
    bool ready() const { return !rate || toFrames; }

    bool put(const uint8_t* samples, size_t bytes) {
        if (!rate)
            return out.put(streamFormat(layout), static_cast<int>(layout.channels), outputSampleRate, samples, bytes);
        return SDL_AudioStreamPut(toFrames, samples, static_cast<int>(bytes)) == 0 && pass(false);
    }
    Mix_Chunk* finish() {
        if (rate && (SDL_AudioStreamFlush(toFrames) != 0 || !pass(true))) return nullptr;
        return out.finish();
    }
    bool full() const { return out.full(); }

private:
    // What the first stream has ready, on through the rate converter into the chunk.
    bool pass(bool last) {
        if (!takeFloats(toFrames, frames)) return false;
        converted.clear();
        rate->put(frames.data(), frames.size() / 2, converted);
        if (last) rate->finish(converted);
        return converted.empty() || out.put(AUDIO_F32SYS, mixerChannels, outputSampleRate, converted.data(),
                                            converted.size() * sizeof(float));
    }
    const waveLayout& layout;
    pcmOutput out;
    SDL_AudioStream* toFrames = nullptr;
    std::unique_ptr<rateConverter> rate;
    std::vector<float> frames, converted;
};

}  // namespace

bool waveLayout::streamable() const {
    if (!found || channels == 0 || channels > 8) return false;
    const uint32_t sampleBytes = (bits + 7) / 8;
    if (blockAlign != channels * sampleBytes) return false;
    if (tag == pcmTag) return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    return tag == floatTag && (bits == 32 || bits == 64);
}

waveLayout readWaveLayout(std::FILE* file) {
    waveLayout w;
    const uint64_t size = fileSize(file);
    bool haveFormat = false;
    uint64_t position = 12;
    for (int chunk = 0; chunk < mostChunks && position + 8 <= size; ++chunk) {
        uint8_t header[8];
        if (readAt(file, position, header, 8) < 8) break;
        const uint32_t length = le32(header + 4);
        if (SDL_memcmp(header, "fmt ", 4) == 0) {
            uint8_t f[26] = {};
            const size_t got = readAt(file, position + 8, f, std::min<uint32_t>(length, sizeof f));
            if (got < 16) break;
            w.tag = le16(f);
            w.channels = le16(f + 2);
            w.rate = le32(f + 4);
            w.blockAlign = le16(f + 12);
            w.bits = le16(f + 14);
            // The extensible format names the real one in its sub-format.
            if (w.tag == extensibleTag && got >= 26) w.tag = le16(f + 24);
            haveFormat = true;
        } else if (SDL_memcmp(header, "data", 4) == 0 && haveFormat) {
            w.found = true;
            w.dataStart = position + 8;
            w.claimedBytes = length;
            w.dataBytes = std::min<uint64_t>(length, size - w.dataStart);
            return w;
        }
        position += 8 + static_cast<uint64_t>(length) + (length & 1);
    }
    return w;
}

Mix_Chunk* decodeWave(std::FILE* file, const waveLayout& layout, size_t expectedBytes, size_t largestBlock,
                      bool& reached) {
    reached = false;
    if (layout.dataBytes < layout.blockAlign) return nullptr;  // no sound: as the mixer's loader
    waveConversion conversion(layout, expectedBytes, largestBlock);
    if (!conversion.ready()) return nullptr;
    // Whole frames only, the last odd bytes of a cut file left out.
    const uint64_t end = layout.dataStart + layout.dataBytes - layout.dataBytes % layout.blockAlign;
    const size_t piece = static_cast<size_t>(pieceFrames * layout.blockAlign);
    std::vector<uint8_t> buffer(piece + piece / 3);
    bool whole = std::fseek(file, static_cast<long>(layout.dataStart), SEEK_SET) == 0;
    for (uint64_t at = layout.dataStart; whole && at < end;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece, end - at));
        const size_t got = std::fread(buffer.data(), 1, want, file);
        whole = got == want && conversion.put(buffer.data(), widen(layout, buffer, got));
        at += got;
    }
    Mix_Chunk* chunk = whole ? conversion.finish() : nullptr;
    reached = conversion.full();
    return chunk;
}
