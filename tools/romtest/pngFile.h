#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An RGBA picture (pixels R<<24 | G<<16 | B<<8 | A, row-major) as PNG file bytes:
// 8-bit RGBA, no filtering, stored (uncompressed) deflate blocks.
std::vector<uint8_t> encodePng(const uint32_t* pixels, int width, int height);
bool writePng(const std::string& path, const uint32_t* pixels, int width, int height);
