#pragma once
// FLAC files for the tests, written here: digital silence in frames of constant
// subframes, which every decoder takes and which stay a few bytes a frame.
#include <cstdint>
#include <vector>

namespace flacFile {

inline void bigEndian(std::vector<uint8_t>& b, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline uint8_t crc8(const uint8_t* data, size_t length) {
    uint8_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

inline uint16_t crc16(const uint8_t* data, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

// The frame number as FLAC codes it, in the manner of UTF-8.
inline void frameNumber(std::vector<uint8_t>& b, uint32_t n) {
    if (n < 0x80) {
        b.push_back(static_cast<uint8_t>(n));
    } else if (n < 0x800) {
        b.insert(b.end(), {uint8_t(0xC0 | n >> 6), uint8_t(0x80 | (n & 0x3F))});
    } else if (n < 0x10000) {
        b.insert(b.end(), {uint8_t(0xE0 | n >> 12), uint8_t(0x80 | (n >> 6 & 0x3F)), uint8_t(0x80 | (n & 0x3F))});
    } else {
        b.insert(b.end(), {uint8_t(0xF0 | n >> 18), uint8_t(0x80 | (n >> 12 & 0x3F)), uint8_t(0x80 | (n >> 6 & 0x3F)),
                           uint8_t(0x80 | (n & 0x3F))});
    }
}

}  // namespace flacFile

// The file's marker and its one metadata block, the stream info: 16-bit stereo at the
// given rate in blocks of 4,096 samples, `frames` samples in all.
inline std::vector<uint8_t> flacStreamInfo(uint32_t rate, uint64_t frames) {
    using namespace flacFile;
    std::vector<uint8_t> b = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34};  // the last block, of 34 bytes
    bigEndian(b, 4096, 2);
    bigEndian(b, 4096, 2);
    bigEndian(b, 0, 6);  // frame sizes unknown
    // rate 20 bits, channels - 1 3 bits, bits - 1 5 bits, frames 36 bits
    bigEndian(b, uint64_t(rate) << 44 | uint64_t(1) << 41 | uint64_t(15) << 36 | frames, 8);
    b.insert(b.end(), 16, 0);  // no MD5 to check
    return b;
}

// Silence at 44,100 Hz, 16-bit stereo, in frames of 4,096 samples; the stream info says
// claimedFrames samples, whatever the frames hold.
inline std::vector<uint8_t> flacSilence(uint32_t frames, uint64_t claimedFrames) {
    using namespace flacFile;
    std::vector<uint8_t> b = flacStreamInfo(44100, claimedFrames);
    for (uint32_t n = 0; n < frames; ++n) {
        const size_t start = b.size();
        // Sync, fixed blocks; 4,096 samples at 44.1 kHz; two channels of 16 bits.
        b.insert(b.end(), {0xFF, 0xF8, 0xC9, 0x18});
        frameNumber(b, n);
        b.push_back(crc8(b.data() + start, b.size() - start));
        b.insert(b.end(), 6, 0);  // two constant subframes of 0
        bigEndian(b, crc16(b.data() + start, b.size() - start), 2);
    }
    return b;
}
