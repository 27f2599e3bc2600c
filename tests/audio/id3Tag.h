#pragma once
// The ID3v2 tag MP3 files begin with, as taggers write it with cover art.
#include <cstddef>
#include <cstdint>
#include <vector>

// An ID3v2.3 tag of tagBytes in all: one picture frame of pseudo-random bytes, in
// which MPEG frame headers may seem to start.
inline std::vector<uint8_t> id3Tag(size_t tagBytes) {
    std::vector<uint8_t> b = {'I', 'D', '3', 3, 0, 0};
    const size_t size = tagBytes - 10;
    for (int shift : {21, 14, 7, 0}) b.push_back(static_cast<uint8_t>(size >> shift & 0x7F));
    const size_t frame = size - 10;
    b.insert(b.end(), {'A', 'P', 'I', 'C'});
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(frame >> shift));
    b.insert(b.end(), {0, 0});
    uint32_t x = 12345;
    while (b.size() < tagBytes) {
        x = x * 1103515245 + 12345;
        b.push_back(static_cast<uint8_t>(x >> 16));
    }
    return b;
}
