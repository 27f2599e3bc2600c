#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Pack images are PNG files, whatever their names say. They are read through libpng
// with its warnings silenced and every damaged chunk fatal, so a broken file fails at
// the first bad chunk instead of being repaired or warned about without end; width
// and height come from the header, and an image over the limits, or in a file too
// small to hold its rows, is refused before anything is decoded. Reading stops after
// the chunk that completes the rows. A file that holds less than a 16th of the memory
// its pixels take is first read through at its own depth, a row at a time, and read
// again into pixels only when its rows all arrive whole; the pixels grow as the rows
// arrive. The work and memory are bounded by what the file holds, not by what its
// header or its data claim.

// The longest side of an image: w x h stays far inside 32 bits.
constexpr int32_t maxImageSide = 16384;

struct decodedImage {
    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;        // the file has an alpha channel or a transparent colour
    std::vector<uint32_t> words;  // R<<24 | G<<16 | B<<8 | A, top row first
};

// Decodes a regular file holding a PNG image of at most maxPixels pixels, at most
// maxImageSide on either side, into RGBA words (16-bit samples keep their high byte).
// False, with out left as it was, for anything else. cost is the work the decode went
// through, in pixels: 0 for a file refused before decoding; for one refused while it
// was read through first, the pixels of the rows that arrived at the file's own depth,
// in 32-bit words (a row of 1-bit pixels is a 32nd of an RGBA row); else the image's
// pixels, made whether or not it ends in an image.
bool decodePng(const std::string& path, uint64_t maxPixels, decodedImage& out, uint64_t& cost);
bool decodePng(const std::string& path, uint64_t maxPixels, decodedImage& out);
