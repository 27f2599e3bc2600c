/*
 * Builds the benchmark's graphics pack for an iNES image. It reads the CHR-ROM size from the
 * header, sizes one gradient image to hold a 16x16 square per tile in rows of 32, and writes a
 * hires.txt with one tile line mapping each tile id to its square.
 */
#include "bench/benchPack.h"

#include <cstring>

#include "tools/romtest/pngFile.h"

namespace {

constexpr int tilesPerImageRow = 32;
constexpr int tileSide = 16;  // 8 pixels at scale 2

// The pack's one image: opaque, its colour changing from pixel to pixel.
std::vector<uint8_t> gradientImage(int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(uint32_t(x & 0xFF) << 24 | uint32_t(y & 0xFF) << 16 | uint32_t((x ^ y) & 0xFF) << 8 | 0xFF);
    return encodePng(pixels.data(), width, height);
}

}  // namespace

bool buildBenchPack(const std::vector<uint8_t>& rom, benchPack& pack, std::string& problem) {
    if (rom.size() < 16 || std::memcmp(rom.data(), "NES\x1A", 4) != 0) {
        problem = "not an iNES image";
        return false;
    }
    // Header byte 5 counts 8 KB CHR-ROM banks, each 512 tiles of 16 bytes. Zero means the
    // cartridge uses CHR RAM.
    const int tiles = rom[5] * 512;
    if (tiles == 0) {
        problem = "the cartridge has CHR RAM";
        return false;
    }
    // Rounds up to whole rows. For example, 1 bank gives 512 tiles, 16 rows and a 512x256 image.
    const int imageRows = (tiles + tilesPerImageRow - 1) / tilesPerImageRow;
    pack.image = gradientImage(tilesPerImageRow * tileSide, imageRows * tileSide);
    pack.hiresText = "<ver>2\n<scale>2\n<img>" + std::string(benchPackImageName) + "\n";
    for (int t = 0; t < tiles; ++t)
        pack.hiresText += "<tile>" + std::to_string(t) + ",0,0,0,0," + std::to_string(t % tilesPerImageRow * tileSide) +
                          "," + std::to_string(t / tilesPerImageRow * tileSide) + ",1,Y\n";
    return true;
}
