#include "bench/benchPack.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr int tilesPerImageRow = 32;
constexpr int tileSide = 16;  // 8 pixels at scale 2

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// An 8-bit RGB PNG, rows top to bottom, each without a filter.
std::vector<uint8_t> gradientImage(int width, int height) {
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < width; ++x) {
            rows.push_back(static_cast<uint8_t>(x));
            rows.push_back(static_cast<uint8_t>(y));
            rows.push_back(static_cast<uint8_t>(x ^ y));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});
    return png;
}

}  // namespace

bool buildBenchPack(const std::vector<uint8_t>& rom, benchPack& pack, std::string& problem) {
    if (rom.size() < 16 || std::memcmp(rom.data(), "NES\x1A", 4) != 0) {
        problem = "not an iNES image";
        return false;
    }
    const int tiles = rom[5] * 512;
    if (tiles == 0) {
        problem = "the cartridge has CHR RAM";
        return false;
    }
    const int imageRows = (tiles + tilesPerImageRow - 1) / tilesPerImageRow;
    pack.image = gradientImage(tilesPerImageRow * tileSide, imageRows * tileSide);
    pack.hiresText = "<ver>2\n<scale>2\n<img>" + std::string(benchPackImageName) + "\n";
    for (int t = 0; t < tiles; ++t)
        pack.hiresText += "<tile>" + std::to_string(t) + ",0,0,0,0," + std::to_string(t % tilesPerImageRow * tileSide) +
                          "," + std::to_string(t / tilesPerImageRow * tileSide) + ",1,Y\n";
    return true;
}
