#include "audio/audioMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "audio/waveFile.h"
#include "core/fileRead.h"

namespace {

constexpr size_t headBytes = 64 * 1024;
constexpr size_t tailBytes = 64 * 1024;
// A MIDI file is read whole to find its end; real ones are a few hundred kilobytes.
constexpr uint64_t mostMidiBytes = 16 * 1024 * 1024;
// The synthesiser lets the last notes ring out after the file's end.
constexpr double midiReleaseSeconds = 5.0;
// Chunks walked in an IFF file before giving up on finding its sound.
constexpr int mostChunks = 4096;

// Reads of the file at given offsets; a read past its end gives what there is.
class fileBytes {
public:
    explicit fileBytes(std::FILE* f) : file(f), length(fileSize(f)) {}
    uint64_t size() const { return length; }
    std::vector<uint8_t> at(uint64_t offset, size_t count) const {
        std::vector<uint8_t> bytes;
        if (offset >= length) return bytes;
        bytes.resize(static_cast<size_t>(std::min<uint64_t>(count, length - offset)));
        if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return {};
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        return bytes;
    }

private:
    std::FILE* file;
    uint64_t length;
};

uint32_t le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }
uint32_t be16(const uint8_t* p) { return p[0] << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return static_cast<uint32_t>(be16(p)) << 16 | be16(p + 2); }
uint64_t le64(const uint8_t* p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }

bool startsWith(const std::vector<uint8_t>& bytes, size_t offset, const char* text) {
    const size_t n = std::strlen(text);
    return bytes.size() >= offset + n && std::memcmp(bytes.data() + offset, text, n) == 0;
}

std::string rateRefusal(uint32_t rate) {
    return "its sample rate of " + std::to_string(rate) + " Hz is outside " + std::to_string(leastAudioRate) +
           " to " + std::to_string(mostAudioRate) + " Hz";
}

// frames at rate, as output frames in bytes; the rate checked first.
audioMeasure framesAt(audioKind kind, uint64_t frames, uint32_t rate, uint32_t outputRate) {
    audioMeasure m;
    m.kind = kind;
    if (rate < leastAudioRate || rate > mostAudioRate) {
        m.refusal = rateRefusal(rate);
        return m;
    }
    m.lengthKnown = true;
    const double outputFrames = std::ceil(static_cast<double>(frames) * outputRate / rate);
    m.decodedBytes = static_cast<uint64_t>(std::min(outputFrames * outputFrameBytes, 1e18));
    return m;
}

audioMeasure unknownLength(audioKind kind) {
    audioMeasure m;
    m.kind = kind;
    return m;
}

// The ID3v2 tag some MP3 and FLAC files begin with: its length by its header (a
// syncsafe size, ten bytes more with a footer), 0 without one. Cover art makes tags of
// hundreds of kilobytes.
uint64_t id3Length(const std::vector<uint8_t>& head) {
    if (!startsWith(head, 0, "ID3") || head.size() < 10) return 0;
    const uint64_t footer = head[5] & 0x10 ? 10 : 0;
    return 10 + footer +
           ((head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 | (head[9] & 0x7F));
}

// What the mixer's converter holds at once for frames of the given channels and rate:
// it works in 32-bit floats, in a buffer grown by the whole rate ratio and the channels
// it adds.
uint64_t converterBytes(uint64_t frames, uint32_t channels, uint32_t rate, uint32_t outputRate) {
    const double grown = std::ceil(static_cast<double>(outputRate) / std::max(rate, leastAudioRate)) + 1;
    const double bytes = static_cast<double>(frames) * std::max<uint32_t>(channels, 2) * 4 * grown;
    return static_cast<uint64_t>(std::min(bytes, 1e18));
}

std::string seconds(uint64_t bytes, uint64_t frameBytes, uint32_t rate) {
    const double s = static_cast<double>(bytes) / static_cast<double>(frameBytes) / rate;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

audioMeasure measureWave(std::FILE* file, uint32_t outputRate) {
    const waveLayout w = readWaveLayout(file);
    // No sound in it: the loader refuses it at once.
    if (!w.found || w.channels == 0)
        return framesAt(audioKind::wave, 0, std::clamp(w.rate, leastAudioRate, mostAudioRate), outputRate);
    const bool plain = w.tag == 1 || w.tag == 3 || w.tag == 6 || w.tag == 7;  // PCM, float, A-law, mu-law
    const uint64_t frameBytes = plain ? std::max<uint64_t>(1, w.channels * ((w.bits + 7) / 8)) : 0;
    // The compressed kinds the loader knows (ADPCM) take at least 4 bits a sample.
    const uint64_t frames = plain ? w.dataBytes / frameBytes : w.dataBytes * 2 / w.channels;
    audioMeasure m = framesAt(audioKind::wave, frames, w.rate, outputRate);
    m.converterBytes = converterBytes(frames, w.channels, w.rate, outputRate);
    if (m.refusal.empty() && w.dataBytes < w.claimedBytes) {
        const uint64_t perFrame = plain ? frameBytes : std::max<uint64_t>(1, w.channels / 2);
        m.note = "its header says " + std::to_string(w.claimedBytes) + " bytes of sound (" +
                 seconds(w.claimedBytes, perFrame, w.rate) + ") but it holds " + std::to_string(w.dataBytes) +
                 " (" + seconds(w.dataBytes, perFrame, w.rate) + "), which play";
    }
    return m;
}

// The 80-bit extended float of an AIFF rate, whole hertz.
uint32_t extendedRate(const uint8_t* p) {
    const int exponent = ((p[0] & 0x7F) << 8 | p[1]) - 16383 - 63;
    uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | p[i];
    if (p[0] & 0x80 || mantissa == 0) return 0;
    const double value = std::ldexp(static_cast<double>(mantissa), exponent);
    return value >= 4e9 ? UINT32_MAX : static_cast<uint32_t>(value);
}

audioMeasure measureAiff(const fileBytes& file, uint32_t outputRate) {
    uint64_t position = 12;
    for (int chunk = 0; chunk < mostChunks && position + 8 <= file.size(); ++chunk) {
        const std::vector<uint8_t> header = file.at(position, 8);
        if (header.size() < 8) break;
        const uint32_t length = be32(header.data() + 4);
        if (startsWith(header, 0, "COMM")) {
            const std::vector<uint8_t> c = file.at(position + 8, 18);
            if (c.size() < 18) break;
            const uint32_t channels = std::max<uint32_t>(1, be16(c.data()));
            // At least a byte a sample for every kind the loader knows.
            const uint64_t frames = std::min<uint64_t>(be32(c.data() + 2), file.size() / channels);
            const uint32_t rate = extendedRate(c.data() + 8);
            audioMeasure m = framesAt(audioKind::aiff, frames, rate, outputRate);
            m.converterBytes = converterBytes(frames, channels, rate, outputRate);
            return m;
        }
        position += 8 + static_cast<uint64_t>(length) + (length & 1);
    }
    return framesAt(audioKind::aiff, 0, leastAudioRate, outputRate);
}

// The granule position of the stream's last page in the file's last bytes; false without.
bool lastGranule(const fileBytes& file, const uint8_t* serial, uint64_t& granule) {
    const uint64_t start = file.size() > tailBytes ? file.size() - tailBytes : 0;
    const std::vector<uint8_t> tail = file.at(start, tailBytes);
    for (size_t i = tail.size() >= 27 ? tail.size() - 27 : 0; i + 27 <= tail.size(); --i) {
        if (startsWith(tail, i, "OggS") && std::memcmp(tail.data() + i + 14, serial, 4) == 0) {
            granule = le64(tail.data() + i + 6);
            if (granule != UINT64_MAX) return true;
        }
        if (i == 0) break;
    }
    return false;
}

audioMeasure measureOgg(const fileBytes& file, const std::vector<uint8_t>& head, uint32_t outputRate) {
    if (head.size() < 28) return unknownLength(audioKind::vorbis);
    const size_t packet = 27 + head[26];
    uint64_t granule = 0;
    const bool ends = lastGranule(file, head.data() + 14, granule);
    if (startsWith(head, packet, "OpusHead") && head.size() >= packet + 12) {
        // Opus always decodes at 48 kHz; the rate in its header is the source's, for show.
        const uint64_t preSkip = le16(head.data() + packet + 10);
        if (!ends) return unknownLength(audioKind::opus);
        return framesAt(audioKind::opus, granule > preSkip ? granule - preSkip : 0, 48000, outputRate);
    }
    if (!startsWith(head, packet, "\x01vorbis") || head.size() < packet + 24) return unknownLength(audioKind::other);
    const uint32_t rate = le32(head.data() + packet + 12);
    if (!ends) {
        audioMeasure m = unknownLength(audioKind::vorbis);
        if (rate < leastAudioRate || rate > mostAudioRate) m.refusal = rateRefusal(rate);
        return m;
    }
    return framesAt(audioKind::vorbis, granule, rate, outputRate);
}

audioMeasure measureFlac(const std::vector<uint8_t>& head, size_t start, uint32_t outputRate) {
    // STREAMINFO comes first: rate 20 bits, channels 3, sample size 5, frames 36.
    const size_t info = start + 8;
    if (head.size() < info + 18 || (head[start + 4] & 0x7F) != 0) return unknownLength(audioKind::flac);
    const uint8_t* s = head.data() + info;
    const uint32_t rate = s[10] << 12 | s[11] << 4 | s[12] >> 4;
    const uint64_t frames = static_cast<uint64_t>(s[13] & 0x0F) << 32 | be32(s + 14);
    if (frames == 0) {
        audioMeasure m = unknownLength(audioKind::flac);
        if (rate < leastAudioRate || rate > mostAudioRate) m.refusal = rateRefusal(rate);
        return m;
    }
    return framesAt(audioKind::flac, frames, rate, outputRate);
}

// One MPEG audio frame's header.
struct mpegFrame {
    uint32_t version = 0, layer = 0, rate = 0, bitrate = 0, samples = 0, bytes = 0;
    bool mono = false;
    bool sameStream(const mpegFrame& o) const { return version == o.version && layer == o.layer && rate == o.rate; }
};

// False where the four bytes are no frame header; a free-format frame has bitrate 0.
bool readFrame(const uint8_t* h, mpegFrame& f) {
    static constexpr uint16_t kbits[2][3][16] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // layer II
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},     // layer III
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2 layer I
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // layers II, III
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr uint32_t rates[3] = {44100, 48000, 32000};
    f.version = h[1] >> 3 & 3;
    f.layer = h[1] >> 1 & 3;
    const uint32_t bitrateIndex = h[2] >> 4, rateIndex = h[2] >> 2 & 3;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || f.version == 1 || f.layer == 0 || bitrateIndex == 15 ||
        rateIndex == 3)
        return false;
    const bool mpeg1 = f.version == 3;
    f.rate = rates[rateIndex] >> (mpeg1 ? 0 : f.version == 2 ? 1 : 2);
    f.bitrate = kbits[mpeg1 ? 0 : 1][3 - f.layer][bitrateIndex] * 1000;
    f.samples = f.layer == 3 ? 384 : f.layer == 1 && !mpeg1 ? 576 : 1152;
    f.mono = (h[3] >> 6) == 3;
    const uint32_t padding = h[2] >> 1 & 1;
    f.bytes = f.layer == 3 ? (12 * f.bitrate / f.rate + padding) * 4 : f.samples / 8 * f.bitrate / f.rate + padding;
    return true;
}

// The samples of the frames of first's stream from offset on, each found where the last
// ends; bytes between them that are none (a damaged frame, a tag at the end) are stepped
// over one at a time. A file without a frame count may change its bitrate every frame.
uint64_t countSamples(const fileBytes& file, uint64_t offset, const mpegFrame& first) {
    std::vector<uint8_t> block;
    uint64_t blockStart = 0, samples = 0;
    while (offset + 4 <= file.size()) {
        if (offset < blockStart || offset + 4 > blockStart + block.size()) {
            block = file.at(offset, headBytes);
            blockStart = offset;
            if (block.size() < 4) break;
        }
        mpegFrame f;
        if (readFrame(block.data() + (offset - blockStart), f) && f.sameStream(first) && f.bytes >= 4) {
            samples += f.samples;
            offset += f.bytes;
        } else {
            ++offset;
        }
    }
    return samples;
}

// head: the file's bytes from start on, past a tag.
audioMeasure measureMp3(const fileBytes& file, const std::vector<uint8_t>& head, uint64_t start,
                        uint32_t outputRate) {
    for (size_t i = 0; i + 4 <= head.size(); ++i) {
        mpegFrame f;
        if (!readFrame(head.data() + i, f)) continue;
        // Free-format streams name no bitrate.
        if (f.bitrate == 0) return unknownLength(audioKind::mp3);
        const bool mpeg1 = f.version == 3;
        // A Xing, Info or VBRI frame counts the frames; otherwise they are counted here.
        const size_t xing = i + 4 + (mpeg1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17));
        uint64_t samples = 0;
        if ((startsWith(head, xing, "Xing") || startsWith(head, xing, "Info")) && head.size() >= xing + 12 &&
            (be32(head.data() + xing + 4) & 1))
            samples = static_cast<uint64_t>(be32(head.data() + xing + 8)) * f.samples;
        else if (startsWith(head, i + 36, "VBRI") && head.size() >= i + 36 + 18)
            samples = static_cast<uint64_t>(be32(head.data() + i + 36 + 14)) * f.samples;
        else
            samples = countSamples(file, start + i, f);
        return framesAt(audioKind::mp3, samples, f.rate, outputRate);
    }
    return unknownLength(audioKind::mp3);
}

// A MIDI variable-length number: at most four bytes.
bool readVarying(const std::vector<uint8_t>& d, size_t& p, size_t end, uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        const uint8_t b = d[p++];
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

// The tick of a track's last event; tempo changes appended as (tick, microseconds a beat).
uint64_t trackEnd(const std::vector<uint8_t>& d, size_t p, size_t end,
                  std::vector<std::pair<uint64_t, uint32_t>>& tempos) {
    uint64_t tick = 0;
    uint8_t running = 0;
    uint32_t delta, length;
    while (p < end && readVarying(d, p, end, delta)) {
        tick += delta;
        if (p >= end) break;
        uint8_t status = d[p];
        if (status & 0x80) ++p;
        else if (running) status = running;
        else break;
        if (status == 0xFF) {
            if (p >= end) break;
            const uint8_t type = d[p++];
            if (!readVarying(d, p, end, length)) break;
            if (type == 0x51 && length >= 3 && p + 3 <= end)
                tempos.emplace_back(tick, d[p] << 16 | d[p + 1] << 8 | d[p + 2]);
            if (type == 0x2F) break;
            p += length;
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            if (!readVarying(d, p, end, length)) break;
            p += length;
        } else {
            running = status;
            p += (status & 0xE0) == 0xC0 ? 1 : 2;  // program and pressure take one byte
        }
    }
    return tick;
}

audioMeasure measureMidi(const fileBytes& file, uint32_t outputRate) {
    audioMeasure m = unknownLength(audioKind::midi);
    if (file.size() > mostMidiBytes) {
        m.refusal = "it is too large for a MIDI file";
        return m;
    }
    const std::vector<uint8_t> d = file.at(0, static_cast<size_t>(file.size()));
    if (d.size() < 14) return framesAt(audioKind::midi, 0, outputRate, outputRate);
    const uint32_t tracks = be16(d.data() + 10), division = be16(d.data() + 12);
    std::vector<std::pair<uint64_t, uint32_t>> tempos;
    uint64_t lastTick = 0;
    size_t position = 8 + static_cast<size_t>(std::min<uint64_t>(be32(d.data() + 4), d.size()));
    for (uint32_t track = 0; track < tracks && position + 8 <= d.size();) {
        const uint64_t length = be32(d.data() + position + 4);
        const size_t start = position + 8, end = static_cast<size_t>(std::min<uint64_t>(start + length, d.size()));
        if (startsWith(d, position, "MTrk")) {
            lastTick = std::max(lastTick, trackEnd(d, start, end, tempos));
            ++track;
        }
        position = end;
    }
    double seconds = 0;
    if (division & 0x8000) {
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if (framesPerSecond > 0 && ticksPerFrame > 0)
            seconds = static_cast<double>(lastTick) / (framesPerSecond * ticksPerFrame);
    } else if (division > 0) {
        std::stable_sort(tempos.begin(), tempos.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        uint64_t tick = 0;
        uint32_t beat = 500000;  // 120 beats a minute until a tempo is set
        for (const auto& [at, microseconds] : tempos) {
            if (at >= lastTick) break;
            seconds += static_cast<double>(at - tick) * beat / 1e6 / division;
            tick = at;
            beat = microseconds;
        }
        seconds += static_cast<double>(lastTick - tick) * beat / 1e6 / division;
    }
    const double frames = (seconds + midiReleaseSeconds) * outputRate;
    return framesAt(audioKind::midi, static_cast<uint64_t>(std::min(frames, 1e17)), outputRate, outputRate);
}

}  // namespace

audioMeasure measureAudioFile(std::FILE* file, uint32_t outputRate) {
    const fileBytes bytes(file);
    const std::vector<uint8_t> head = bytes.at(0, headBytes);
    if (startsWith(head, 0, "RIFF") && startsWith(head, 8, "WAVE")) return measureWave(file, outputRate);
    if (startsWith(head, 0, "FORM") && (startsWith(head, 8, "AIFF") || startsWith(head, 8, "AIFC")))
        return measureAiff(bytes, outputRate);
    if (startsWith(head, 0, "Creative Voice File")) return unknownLength(audioKind::voc);
    if (startsWith(head, 0, "OggS")) return measureOgg(bytes, head, outputRate);
    if (startsWith(head, 0, "MThd")) return measureMidi(bytes, outputRate);
    const uint64_t tag = id3Length(head);
    const std::vector<uint8_t> after = tag > 0 ? bytes.at(tag, headBytes) : head;
    if (startsWith(after, 0, "fLaC")) return measureFlac(after, 0, outputRate);
    if (tag > 0 || (head.size() >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0))
        return measureMp3(bytes, after, tag, outputRate);
    return unknownLength(audioKind::other);
}
