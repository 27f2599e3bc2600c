#pragma once
// Small PNG files written byte by byte, so a test chooses the exact colour type.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pngWriter {

enum colourType : uint8_t { grey = 0, rgb = 2, paletted = 3, greyAlpha = 4, rgba = 6 };

inline size_t channelsOf(colourType type) {
    return type == rgba ? 4 : type == rgb ? 3 : type == greyAlpha ? 2 : 1;
}

inline void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putU32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putU32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The filtered rows of an image (filter 0), each pass's own when Adam7-interlaced.
// samples: as encode takes them.
inline std::vector<uint8_t> rawRows(int width, int height, colourType type, int depth,
                                    const std::vector<uint8_t>& samples, bool interlaced) {
    struct pass {
        int x, y, dx, dy;
    };
    const std::vector<pass> passes = interlaced ? std::vector<pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                    {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                    {0, 1, 1, 2}}
                                                : std::vector<pass>{{0, 0, 1, 1}};
    const size_t bytesPerPixel = channelsOf(type) * (depth == 16 ? 2 : 1);
    std::vector<uint8_t> raw;
    for (const pass& p : passes) {
        if (p.x >= width) continue;  // a pass without columns has no rows either
        for (int y = p.y; y < height; y += p.dy) {
            raw.push_back(0);
            int bits = 0;  // of the row's last byte, below 8 bits a sample
            for (int x = p.x; x < width; x += p.dx) {
                auto pixel = samples.begin() + static_cast<long>((size_t(y) * size_t(width) + size_t(x)) * bytesPerPixel);
                if (depth >= 8) {
                    raw.insert(raw.end(), pixel, pixel + static_cast<long>(bytesPerPixel));
                    continue;
                }
                if (bits == 0) raw.push_back(0);
                bits += depth;
                raw.back() = static_cast<uint8_t>(raw.back() | *pixel << (8 - bits));
                if (bits == 8) bits = 0;
            }
        }
    }
    return raw;
}

// samples: width x height pixels, top row first, of the type's channels: a byte each at
// a depth of 8 or less (a value below 2^depth), two bytes, high byte first, at 16.
// palette: RGB triples; alphas: the tRNS chunk (a paletted image's alphas, or the
// transparent colour's 16-bit samples).
inline std::vector<uint8_t> encode(int width, int height, colourType type, const std::vector<uint8_t>& samples,
                                   const std::vector<uint8_t>& palette = {}, const std::vector<uint8_t>& alphas = {},
                                   bool interlaced = false, int depth = 8) {
    const std::vector<uint8_t> raw = rawRows(width, height, type, depth, samples, interlaced);
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    putU32(header, static_cast<uint32_t>(width));
    putU32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {uint8_t(depth), type, 0, 0, uint8_t(interlaced ? 1 : 0)});
    putChunk(out, "IHDR", header);
    if (type == paletted) putChunk(out, "PLTE", palette);
    if (!alphas.empty()) putChunk(out, "tRNS", alphas);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

// A black image of one bit per pixel, compressed row by row: a file of any size up to
// the format's limits in a few kilobytes per thousand rows, never held decoded. At
// the best compression it comes near deflate's limit, about 1,030 to 1.
inline std::vector<uint8_t> blank(uint32_t width, uint32_t height, int level = Z_BEST_SPEED) {
    const std::vector<uint8_t> row(1 + (width + 7) / 8, 0);
    z_stream z{};
    deflateInit(&z, level);
    std::vector<uint8_t> packed;
    uint8_t out[65536];
    for (uint32_t y = 0; y <= height; ++y) {
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.insert(packed.end(), out, out + (sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    putU32(header, width);
    putU32(header, height);
    header.insert(header.end(), {1, 0, 0, 0, 0});  // one bit of grey
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    return file;
}

}  // namespace pngWriter
