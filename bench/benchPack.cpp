#include "bench/benchPack.h"

#include <cstring>

namespace {

constexpr int tilesPerImageRow = 32;
constexpr int tileSide = 16;  // 8 pixels at scale 2

void putLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Rows bottom to top, blue-green-red; a width of 32 squares needs no row padding.
std::vector<uint8_t> gradientBitmap(int width, int height) {
    std::vector<uint8_t> bmp{'B', 'M'};
    const uint32_t pixelBytes = static_cast<uint32_t>(width * height * 3);
    putLittleEndian(bmp, 54 + pixelBytes, 4);
    putLittleEndian(bmp, 0, 4);
    putLittleEndian(bmp, 54, 4);
    putLittleEndian(bmp, 40, 4);
    putLittleEndian(bmp, static_cast<uint32_t>(width), 4);
    putLittleEndian(bmp, static_cast<uint32_t>(height), 4);
    putLittleEndian(bmp, 1, 2);
    putLittleEndian(bmp, 24, 2);
    for (int i = 0; i < 6; ++i) putLittleEndian(bmp, 0, 4);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            bmp.push_back(static_cast<uint8_t>(x ^ y));
            bmp.push_back(static_cast<uint8_t>(y));
            bmp.push_back(static_cast<uint8_t>(x));
        }
    return bmp;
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
    pack.bitmap = gradientBitmap(tilesPerImageRow * tileSide, imageRows * tileSide);
    pack.hiresText = "<ver>2\n<scale>2\n<img>" + std::string(benchPackImageName) + "\n";
    for (int t = 0; t < tiles; ++t)
        pack.hiresText += "<tile>" + std::to_string(t) + ",0,0,0,0," + std::to_string(t % tilesPerImageRow * tileSide) +
                          "," + std::to_string(t / tilesPerImageRow * tileSide) + ",1,Y\n";
    return true;
}
