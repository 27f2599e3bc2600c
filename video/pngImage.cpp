#include "video/pngImage.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/fileRead.h"

namespace {

// The signature, then the IHDR chunk's length, type and fields up to the interlace method.
constexpr size_t headerBytes = 29;
// A real file is never more than its samples at 16 bits per RGBA channel, a filter
// byte per row and the chunks around them; anything longer is junk not worth reading.
constexpr uint64_t bytesPerPixelAtMost = 16;
constexpr uint64_t bytesBesideThePixels = 16u << 20;
// Deflate packs at most 258 bytes into 2 bits: no file holds more rows than its own
// size times this.
constexpr uint64_t deflateRatioAtMost = 1032;
// A file whose pixels take more than this many times its size is read through before
// they are made; one that holds more for them costs at most that many times its size
// when it proves damaged, and is decoded at once, as a real image's file mostly is.
constexpr uint64_t pixelBytesPerFileByte = 16;
// The file goes to libpng in pieces of at most this.
constexpr size_t pieceBytes = 64u << 10;

uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct pngHeader {
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colourType = 0, interlace = 0;
};

// The header's fields; false when the file does not begin as a PNG does.
bool readHeader(std::FILE* file, pngHeader& header) {
    uint8_t head[headerBytes];
    if (std::fread(head, 1, sizeof head, file) != sizeof head || png_sig_cmp(head, 0, 8) != 0 ||
        bigEndian(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    header.width = bigEndian(head + 16);
    header.height = bigEndian(head + 20);
    header.depth = head[24];
    header.colourType = head[25];
    header.interlace = head[28];
    return std::fseek(file, 0, SEEK_SET) == 0;
}

// The rows of the passes that have pixels: one pass, or Adam7's seven.
uint64_t rowsToRead(const pngHeader& header) {
    if (header.interlace == PNG_INTERLACE_NONE) return header.height;
    uint64_t rows = 0;
    for (int pass = 0; pass < 7; ++pass)
        if (PNG_PASS_COLS(header.width, pass) > 0) rows += PNG_PASS_ROWS(header.height, pass);
    return rows;
}

// The bits of one pixel at the file's own depth. An unknown colour type counts as one
// channel, the fewest.
uint64_t bitsPerPixel(const pngHeader& header) {
    const int channels = header.colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : header.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : header.colourType == PNG_COLOR_TYPE_RGBA       ? 4
                                                                          : 1;
    return uint64_t(channels) * header.depth;
}

// The bytes the image data inflates to: each row of each pass, with its filter byte, at
// the file's own depth.
uint64_t inflatedBytes(const pngHeader& header) {
    const uint64_t bits = bitsPerPixel(header);
    auto rowBytes = [&](uint64_t columns) { return 1 + (columns * bits + 7) / 8; };
    if (header.interlace == PNG_INTERLACE_NONE) return header.height * rowBytes(header.width);
    uint64_t bytes = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const uint64_t columns = PNG_PASS_COLS(header.width, pass);
        if (columns > 0) bytes += PNG_PASS_ROWS(header.height, pass) * rowBytes(columns);
    }
    return bytes;
}

// One read of the file. A file that holds little for its pixels is first read through
// at its own depth, one row at a time, only to see that every row arrives whole; only
// then is it read again into RGBA words, so a file damaged anywhere, even in its last
// chunk, costs no more memory than a row and no more work than inflating what it holds.
struct decoding {
    pngHeader header;
    bool holdPixels = false;
    uint64_t rowsLeft = 0;
    uint64_t bitsThrough = 0;  // of the pixels of the rows that arrived, at the file's depth
    bool hasAlpha = false;
    std::vector<uint32_t> words;
    // The file's bytes on their way, here since libpng's errors jump past the feeder.
    std::vector<png_byte> piece = std::vector<png_byte>(pieceBytes);
};

uint32_t wordOf(const png_byte* rgba) {
    return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
}

void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignoreWarning(png_structp, png_const_charp) {}

// The pixels grow inside libpng's callbacks: an allocation that fails ends the image
// through libpng, since an exception must not unwind through its C frames.
void growWords(png_structp png, std::vector<uint32_t>& words, size_t size, bool reserveOnly) {
    bool grown = true;
    try {
        if (reserveOnly)
            words.reserve(size);
        else
            words.resize(size);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown) png_error(png, "out of memory");
}

void onInfo(png_structp png, png_infop info) {
    auto& d = *static_cast<decoding*>(png_get_progressive_ptr(png));
    if (png_get_image_width(png, info) != d.header.width || png_get_image_height(png, info) != d.header.height)
        png_error(png, "header changed");
    if (!d.holdPixels) {
        png_read_update_info(png, info);
        return;
    }
    const int colourType = png_get_color_type(png, info);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    d.hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!d.hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(d.header.width) * 4) png_error(png, "unexpected layout");
    // The pixels grow row by row; an interlaced image's first pass already spans every row.
    const size_t pixels = size_t(d.header.width) * d.header.height;
    growWords(png, d.words, pixels, d.header.interlace == PNG_INTERLACE_NONE);
}

// Without libpng's interlace handling each pass comes as rows of its own pixels.
void onRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    auto& d = *static_cast<decoding*>(png_get_progressive_ptr(png));
    if (!row || d.rowsLeft == 0) png_error(png, "unexpected row");
    --d.rowsLeft;
    const uint32_t width = d.header.width;
    const bool interlaced = d.header.interlace != PNG_INTERLACE_NONE;
    if (interlaced && (pass < 0 || pass > 6)) png_error(png, "no such pass");
    const uint32_t columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
    d.bitsThrough += uint64_t(columns) * bitsPerPixel(d.header);
    if (!d.holdPixels) return;
    if (!interlaced) {
        if (rowNumber != d.words.size() / width) png_error(png, "rows out of order");
        growWords(png, d.words, d.words.size() + width, false);
        uint32_t* to = d.words.data() + size_t(rowNumber) * width;
        for (uint32_t x = 0; x < width; ++x) to[x] = wordOf(row + 4 * size_t(x));
        return;
    }
    const uint64_t y = PNG_PASS_START_ROW(pass) + uint64_t(rowNumber) * PNG_PASS_ROW_OFFSET(pass);
    if (y >= d.header.height) png_error(png, "row outside the image");
    uint32_t* to = d.words.data() + size_t(y) * width;
    for (uint32_t i = 0; i < columns; ++i)
        to[PNG_PASS_START_COL(pass) + size_t(i) * PNG_PASS_COL_OFFSET(pass)] = wordOf(row + 4 * size_t(i));
}

bool isLetter(png_byte c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// How a chunk is read: libpng streams the image data and takes the few small chunks the
// pixels need, while every other chunk is checked and skipped here (libpng would hold
// one whole in memory first).
enum class chunkUse { stream, small, skip, refuse };

chunkUse useOf(const png_byte* type, uint32_t length) {
    if (!std::all_of(type, type + 4, isLetter)) return chunkUse::refuse;
    if (std::memcmp(type, "IDAT", 4) == 0) return chunkUse::stream;
    // No header, palette, transparency or end is longer than a palette of 256 colours.
    const bool small = length <= 768;
    const bool ancillary = (type[0] & 0x20) != 0;
    if (std::memcmp(type, "tRNS", 4) == 0 && small) return chunkUse::small;
    if (ancillary) return chunkUse::skip;
    return small ? chunkUse::small : chunkUse::refuse;
}

// Hands the file to libpng chunk by chunk and stops after the chunk that completes the
// rows: what follows is not needed, and libpng, which inflates into one row's buffer,
// inflates nothing past the last row. False when the file ends first or a chunk is bad.
bool feedChunks(png_structp png, png_infop info, std::FILE* file, decoding& d) {
    std::vector<png_byte>& piece = d.piece;
    // Hands length bytes of the file to libpng, or only through the CRC.
    auto forward = [&](uint64_t length, bool toLibpng, uLong& crc) {
        while (length > 0) {
            const size_t part = size_t(std::min<uint64_t>(length, piece.size()));
            if (std::fread(piece.data(), 1, part, file) != part) return false;
            if (toLibpng)
                png_process_data(png, info, piece.data(), part);
            else
                crc = crc32(crc, piece.data(), uInt(part));
            length -= part;
        }
        return true;
    };
    uLong unused = 0;
    if (!forward(8, true, unused)) return false;
    while (d.rowsLeft > 0) {
        png_byte head[8];
        if (std::fread(head, 1, sizeof head, file) != sizeof head) return false;
        const uint32_t length = bigEndian(head);
        if (length > PNG_UINT_31_MAX) return false;
        const chunkUse use = useOf(head + 4, length);
        if (use == chunkUse::refuse) return false;
        if (use != chunkUse::skip) {
            png_process_data(png, info, head, sizeof head);
            if (!forward(uint64_t(length) + 4, true, unused)) return false;
            continue;
        }
        uLong crc = crc32(0, head + 4, 4);
        png_byte stored[4];
        if (!forward(length, false, crc) || std::fread(stored, 1, 4, file) != 4 || bigEndian(stored) != crc)
            return false;
    }
    return true;
}

// Decodes into d. The frames libpng jumps across on an error hold nothing to destroy.
bool decodeRows(std::FILE* file, decoding& d) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_progressive_read_fn(png, &d, onInfo, onRow, nullptr);
    png_set_user_limits(png, maxImageSide, maxImageSide);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    const bool whole = feedChunks(png, info, file, d);
    png_destroy_read_struct(&png, &info, nullptr);
    return whole;
}

}  // namespace

bool decodePng(const std::string& path, uint64_t maxPixels, decodedImage& out, uint64_t& cost) {
    cost = 0;
    readFile file = openRegularFile(path);
    pngHeader header;
    if (!file || !readHeader(file.get(), header) || header.width == 0 || header.height == 0 ||
        header.width > maxImageSide || header.height > maxImageSide ||
        uint64_t(header.width) * header.height > maxPixels)
        return false;
    const uint64_t pixels = uint64_t(header.width) * header.height;
    const uint64_t size = fileSize(file.get());
    if (size > bytesPerPixelAtMost * pixels + bytesBesideThePixels || size * deflateRatioAtMost < inflatedBytes(header))
        return false;
    if (pixels * 4 > pixelBytesPerFileByte * size) {
        decoding check;
        check.header = header;
        check.rowsLeft = rowsToRead(header);
        if (!decodeRows(file.get(), check)) {
            cost = std::min((check.bitsThrough + 31) / 32, pixels);
            return false;
        }
        if (std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    }
    // Charged whole from here, whether or not it ends in an image: an interlaced image's
    // pixels are all made at its first row.
    cost = pixels;
    decoding d;
    d.header = header;
    d.holdPixels = true;
    d.rowsLeft = rowsToRead(header);
    if (!decodeRows(file.get(), d) || d.words.size() != pixels) return false;
    out.width = static_cast<int32_t>(header.width);
    out.height = static_cast<int32_t>(header.height);
    out.hasAlpha = d.hasAlpha;
    out.words = std::move(d.words);
    return true;
}

bool decodePng(const std::string& path, uint64_t maxPixels, decodedImage& out) {
    uint64_t cost;
    return decodePng(path, maxPixels, out, cost);
}
