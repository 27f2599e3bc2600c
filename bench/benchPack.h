#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A graphics pack for the benchmark: every tile id of a CHR-ROM cartridge mapped, as
// its default, to a 16x16 square of one generated image at scale 2, so that every
// tile on screen comes from the pack.
struct benchPack {
    std::string hiresText;        // "hires.txt"
    std::vector<uint8_t> image;   // the image, an 8-bit RGB PNG
};

constexpr const char* benchPackImageName = "tiles.png";

// The pack for an iNES image; false (and why) for a header that is not iNES or a
// cartridge with CHR RAM, whose tiles the pack would have to match by their bytes.
bool buildBenchPack(const std::vector<uint8_t>& rom, benchPack& pack, std::string& problem);
