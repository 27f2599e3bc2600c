#include "video/pngImage.h"

#include <png.h>

#include <cstring>

#include "core/fileRead.h"

namespace {

// The signature, then the IHDR chunk's length, type and the width and height.
constexpr size_t headerBytes = 24;
// A real file is never more than its samples at 16 bits per RGBA channel, a filter
// byte per row and the chunks around them; anything longer is junk not worth reading.
constexpr uint64_t bytesPerPixelAtMost = 16;
constexpr uint64_t bytesBesideThePixels = 16u << 20;

uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Width and height from the header; false when the file does not begin as a PNG does.
bool readSize(std::FILE* file, uint32_t& width, uint32_t& height) {
    uint8_t head[headerBytes];
    if (std::fread(head, 1, sizeof head, file) != sizeof head || png_sig_cmp(head, 0, 8) != 0 ||
        bigEndian(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    width = bigEndian(head + 16);
    height = bigEndian(head + 20);
    return std::fseek(file, 0, SEEK_SET) == 0;
}

void readBytes(png_structp png, png_bytep data, size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, file) != length) png_error(png, "truncated");
}

void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignoreWarning(png_structp, png_const_charp) {}

// Decodes into width x height words of RGBA bytes. The frames libpng jumps across on
// an error (its own and readBytes) hold nothing to destroy.
bool decodeRows(std::FILE* file, uint32_t width, uint32_t height, std::vector<uint32_t>& words, bool& hasAlpha) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, file, readBytes);
    png_set_user_limits(png, maxImageSide, maxImageSide);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    // Only the pixels matter: every ancillary chunk but tRNS is skipped, CRC still checked.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != width || png_get_image_height(png, info) != height)
        png_error(png, "header changed");
    const int colourType = png_get_color_type(png, info);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected layout");
    for (uint32_t y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(words.data() + size_t(y) * width);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool decodePng(const std::string& path, uint64_t maxPixels, decodedImage& out) {
    readFile file = openRegularFile(path);
    uint32_t width, height;
    if (!file || !readSize(file.get(), width, height) || width == 0 || height == 0 || width > maxImageSide ||
        height > maxImageSide || uint64_t(width) * height > maxPixels)
        return false;
    const uint64_t pixels = uint64_t(width) * height;
    if (fileSize(file.get()) > bytesPerPixelAtMost * pixels + bytesBesideThePixels) return false;
    std::vector<uint32_t> words(pixels);
    bool hasAlpha = false;
    if (!decodeRows(file.get(), width, height, words, hasAlpha)) return false;
    for (uint32_t& word : words) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&word);
        word = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    }
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.hasAlpha = hasAlpha;
    out.words = std::move(words);
    return true;
}
