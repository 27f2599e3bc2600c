#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "tests/pack/packFixture.h"
#include "tests/pack/pngWriter.h"
#include "tests/support/namedPipe.h"
#include "video/pngImage.h"

namespace {

// Where the chunk of a type begins (its length field) in a PNG file.
size_t chunkAt(const std::vector<uint8_t>& png, const char* type) {
    const auto at = std::search(png.begin(), png.end(), type, type + 4);
    return static_cast<size_t>(at - png.begin()) - 4;
}

// The file with its image data in two chunks, the last one's CRC broken: every row
// is there, and the damage shows only at the end.
std::vector<uint8_t> damagedAtTheEnd(const std::vector<uint8_t>& png) {
    const size_t at = chunkAt(png, "IDAT");
    const uint32_t length =
        uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
    const std::vector<uint8_t> data(png.begin() + static_cast<long>(at + 8),
                                    png.begin() + static_cast<long>(at + 8 + length));
    std::vector<uint8_t> file(png.begin(), png.begin() + static_cast<long>(at));
    pngWriter::putChunk(file, "IDAT", std::vector<uint8_t>(data.begin(), data.begin() + length / 2));
    pngWriter::putChunk(file, "IDAT", std::vector<uint8_t>(data.begin() + length / 2, data.end()));
    file.back() ^= 1;
    file.insert(file.end(), png.begin() + static_cast<long>(at + 12 + length), png.end());
    return file;
}

// A BMP of one pixel: a format other decoders take, whatever the file's name.
std::vector<uint8_t> bitmapOfOnePixel() {
    std::vector<uint8_t> bmp(58, 0);
    const auto put32 = [&bmp](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 58);
    put32(10, 54);
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, 4);
    bmp[54] = 0xFF;
    return bmp;
}

// Deflates data into a zlib stream: ended, or flushed to a byte boundary so that more
// of the stream may follow in another chunk.
std::vector<uint8_t> deflated(z_stream& z, const std::vector<uint8_t>& data, bool end) {
    std::vector<uint8_t> out(compressBound(uLong(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, end ? Z_FINISH : Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    return out;
}

// An RGBA image of 4x3 pixels whose rows fill the first IDAT chunk; the second chunk
// carries what the stream holds after them (trailing zeros and its end), with a CRC
// that fits or not.
struct rowsThenMore {
    std::vector<uint8_t> file;
    std::vector<uint32_t> words;
};

rowsThenMore rowsThenMoreData(size_t trailingZeros, bool firstCrcFits, bool secondCrcFits) {
    rowsThenMore made;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < 3; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t pixel[4] = {uint8_t(10 * y + x), uint8_t(40 + x), uint8_t(80 + y), uint8_t(255 - x)};
            raw.insert(raw.end(), pixel, pixel + 4);
            made.words.push_back(uint32_t(pixel[0]) << 24 | uint32_t(pixel[1]) << 16 | uint32_t(pixel[2]) << 8 |
                                 pixel[3]);
        }
    }
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const std::vector<uint8_t> first = deflated(z, raw, false);
    std::vector<uint8_t> second;
    for (size_t left = trailingZeros; left > 0;) {
        const size_t part = std::min<size_t>(left, 1u << 20);
        const std::vector<uint8_t> more = deflated(z, std::vector<uint8_t>(part, 0), false);
        second.insert(second.end(), more.begin(), more.end());
        left -= part;
    }
    const std::vector<uint8_t> end = deflated(z, {}, true);
    second.insert(second.end(), end.begin(), end.end());
    deflateEnd(&z);

    made.file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    pngWriter::putU32(header, 4);
    pngWriter::putU32(header, 3);
    header.insert(header.end(), {8, pngWriter::rgba, 0, 0, 0});
    pngWriter::putChunk(made.file, "IHDR", header);
    pngWriter::putChunk(made.file, "IDAT", first);
    if (!firstCrcFits) made.file.back() ^= 1;
    pngWriter::putChunk(made.file, "IDAT", second);
    if (!secondCrcFits) made.file.back() ^= 1;
    pngWriter::putChunk(made.file, "IEND", {});
    return made;
}

class packImages : public packFixture {
protected:
    void SetUp() override {
        packFixture::SetUp();
        ASSERT_TRUE(loadGame(1, 1));
        v->loadPack();
    }
    void writePng(const std::string& path, const std::vector<uint8_t>& png) { writeFileBytes(path, png); }
};

// Three pixels wide, so no row of the decoded surface is a multiple of four bytes.
TEST_F(packImages, decodesEveryColourTypeIntoRgbaWords) {
    writePng(packFile("rgba.png"), pngWriter::encode(3, 2, pngWriter::rgba,
                                                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                      13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    writePng(packFile("rgb.png"), pngWriter::encode(3, 2, pngWriter::rgb,
                                                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    writePng(packFile("paletted.png"),
             pngWriter::encode(3, 2, pngWriter::paletted, {0, 1, 2, 2, 1, 0},
                               {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0, 128}));
    writePng(packFile("grey.png"), pngWriter::encode(3, 2, pngWriter::grey, {1, 2, 3, 4, 5, 6}));
    writePng(packFile("grey-alpha.png"),
             pngWriter::encode(3, 2, pngWriter::greyAlpha, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    writePng(packFile("grey-2-bit.png"), pngWriter::encode(3, 2, pngWriter::grey, {0, 1, 2, 3, 2, 1}, {}, {}, false, 2));
    writePng(packFile("rgb-16-bit.png"),
             pngWriter::encode(3, 2, pngWriter::rgb, std::vector<uint8_t>(36, 0x9C), {}, {}, false, 16));
    writePng(packFile("grey-transparent.png"), pngWriter::encode(3, 2, pngWriter::grey, {1, 2, 3, 4, 2, 6}, {}, {0, 2}));
    const struct {
        const char* name;
        std::vector<uint32_t> words;
    } cases[] = {
        {"rgba.png", {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10, 0x11121314, 0x15161718}},
        {"rgb.png", {0x010203FF, 0x040506FF, 0x070809FF, 0x0A0B0CFF, 0x0D0E0FFF, 0x101112FF}},
        {"paletted.png", {0x0A141E00, 0x28323C80, 0x46505AFF, 0x46505AFF, 0x28323C80, 0x0A141E00}},
        {"grey.png", {0x010101FF, 0x020202FF, 0x030303FF, 0x040404FF, 0x050505FF, 0x060606FF}},
        {"grey-alpha.png", {0x01010102, 0x03030304, 0x05050506, 0x07070708, 0x0909090A, 0x0B0B0B0C}},
        {"grey-2-bit.png", {0x000000FF, 0x555555FF, 0xAAAAAAFF, 0xFFFFFFFF, 0xAAAAAAFF, 0x555555FF}},
        {"rgb-16-bit.png", std::vector<uint32_t>(6, 0x9C9C9CFF)},
        {"grey-transparent.png", {0x010101FF, 0x02020200, 0x030303FF, 0x040404FF, 0x02020200, 0x060606FF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        v->addPackImage(c.name);
        ASSERT_EQ(v->packImages.back().fileName, c.name);
        EXPECT_EQ(v->packImages.back().width, 3);
        EXPECT_EQ(v->packImages.back().height, 2);
        EXPECT_EQ(v->packPixels.back(), c.words);
    }
}

TEST_F(packImages, keepsUnreadableAndOutsideImagesInPlaceWithoutPixels) {
    const std::vector<uint8_t> png = pngWriter::encode(1, 1, pngWriter::rgb, {9, 9, 9});
    writePng(folder.file("outside.png"), png);
    std::filesystem::create_directories(packFile("sub"));
    writePng(packFile("sub/inside.png"), png);
    writePng(packFile("wide.png"), pngWriter::encode(16385, 1, pngWriter::rgb, std::vector<uint8_t>(16385 * 3)));
    writePng(packFile("widest.png"), pngWriter::encode(16384, 1, pngWriter::rgb, std::vector<uint8_t>(16384 * 3)));
    writeText(packFile("broken.png"), "not an image");

    const struct {
        std::string name;
        int32_t width;
    } cases[] = {
        {"../outside.png", 0}, {folder.file("outside.png"), 0}, {"sub/../../outside.png", 0},
        {"missing.png", 0},    {"broken.png", 0},               {"wide.png", 0},
        {"widest.png", 16384}, {"sub/inside.png", 1},   {"sub\\inside.png", 1},
        {"sub\\..\\..\\outside.png", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        v->addPackImage(c.name);
        EXPECT_EQ(v->packImages.back().fileName, c.name);
        EXPECT_EQ(v->packImages.back().width, c.width);
        EXPECT_EQ(v->packPixels.back().size(), size_t(c.width));
    }
    EXPECT_EQ(v->packImages.size(), v->packPixels.size());

    // Each keeps its "<img>" line, so later indexes keep their meaning.
    ASSERT_TRUE(v->savePack());
    v->clearPack();
    v->loadPack();
    ASSERT_EQ(v->packImages.size(), 10u);
    EXPECT_EQ(v->packImages[0].fileName, "../outside.png");
    EXPECT_EQ(v->packImages[7].width, 1);
}

// Only whole PNG files are decoded: another format under a PNG's name, a damaged or
// truncated chunk or a file far longer than its pixels gets a record without pixels.
TEST_F(packImages, decodesNothingButWholePngFiles) {
    const std::vector<uint8_t> png = pngWriter::encode(3, 2, pngWriter::paletted, {0, 1, 2, 2, 1, 0},
                                                       {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0, 128});
    std::vector<uint8_t> badCrc = png;
    badCrc[chunkAt(png, "tRNS") + 8 + 2] ^= 1;  // the transparency chunk's CRC no longer fits
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(chunkAt(png, "IDAT") + 12));
    // A transparency chunk said to be longer than the rest of the file.
    std::vector<uint8_t> overlong(png.begin(), png.begin() + static_cast<long>(chunkAt(png, "tRNS")));
    pngWriter::putU32(overlong, 2064);
    overlong.insert(overlong.end(), {'t', 'R', 'N', 'S', 0, 16, 32, 48});
    std::vector<uint8_t> padded = png;
    padded.resize(png.size() + (17u << 20), 0);  // junk after the end, longer than a PNG of 6 pixels can be

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t width;
    } cases[] = {
        {"whole.png", png, 3},       {"bitmap.png", bitmapOfOnePixel(), 0}, {"crc.png", badCrc, 0},
        {"truncated.png", truncated, 0}, {"overlong.png", overlong, 0},      {"padded.png", padded, 0},
        {"empty.png", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writePng(packFile(c.name), c.bytes);
        v->addPackImage(c.name);
        EXPECT_EQ(v->packImages.back().fileName, c.name);
        EXPECT_EQ(v->packImages.back().width, c.width);
        EXPECT_EQ(v->packPixels.back().size(), size_t(c.width) * 2);
    }
}

// The hostile files beside the project (their README says how they are used): each
// named by two lines of a pack leaves two records without pixels, and the load returns
// with room for a good image after them.
TEST_F(packImages, theHostileFilesAreRefused) {
    const std::filesystem::path repro = MIRVO_REPRO;
    std::error_code ec;
    if (!std::filesystem::is_directory(repro, ec)) GTEST_SKIP() << "no hostile files at " << repro;
    int tried = 0;
    for (const auto& entry : std::filesystem::directory_iterator(repro)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++tried;
        writePng(packFile("a.png"), readFileBytes(entry.path().string()));
        writePng(packFile("good.png"), pngWriter::encode(16, 16, pngWriter::rgb, std::vector<uint8_t>(16 * 16 * 3, 4)));
        writeText(packFile("hires.txt"), "<ver>2\n<img>a.png\n<img>a.png\n<img>good.png\n");
        v->clearPack();
        v->loadPack();
        ASSERT_EQ(v->packImages.size(), 3u);
        EXPECT_EQ(v->packImages[2].width, 16);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(v->packImages[i].width, 0);
            EXPECT_EQ(v->packImages[i].height, 0);
            EXPECT_TRUE(v->packPixels[i].empty());
        }
    }
    EXPECT_GT(tried, 0) << "no PNG file among the hostile files";
}

// Width and height come from the header: an image beyond the side limit or beyond
// what a pack may hold is refused without being decoded.
TEST_F(packImages, refusesImagesBeyondTheLimitsFromTheirHeaders) {
    writePng(packFile("huge.png"), pngWriter::blank(16384, 16384));  // twice the pixels a pack holds
    writePng(packFile("tall.png"), pngWriter::blank(1, 16385));
    writePng(packFile("wide.png"), pngWriter::blank(16384, 2));
    const std::pair<const char*, int32_t> cases[] = {{"huge.png", 0}, {"tall.png", 0}, {"wide.png", 16384}};
    for (const auto& [name, width] : cases) {
        SCOPED_TRACE(name);
        v->addPackImage(name);
        EXPECT_EQ(v->packImages.back().width, width);
        EXPECT_EQ(v->packPixels.back().size(), size_t(width) * 2);
    }
}

// A file is decoded once however many lines name it, and counts once against the
// pixels a pack may hold; images past that limit keep their records without pixels.
TEST_F(packImages, linesNamingOneFileShareItsPixelsWithinThePacksLimit) {
    writePng(packFile("a.png"), pngWriter::encode(8, 8, pngWriter::rgb, std::vector<uint8_t>(8 * 8 * 3, 7)));
    writePng(packFile("b.png"), pngWriter::encode(10, 10, pngWriter::rgb, std::vector<uint8_t>(10 * 10 * 3, 9)));
    writePng(packFile("c.png"), pngWriter::encode(8, 8, pngWriter::rgb, std::vector<uint8_t>(8 * 8 * 3, 5)));
    writeText(packFile("hires.txt"),
              "<img>a.png\n<img>b.png\n<img>a.png\n<img>c.png\n<img>a.png\n<img>missing.png\n<img>missing.png\n");
    v->packPixelLimit = 200;
    v->clearPack();
    v->loadPack();
    const std::pair<const char*, int32_t> images[] = {{"a.png", 8}, {"b.png", 10}, {"a.png", 8},      {"c.png", 0},
                                                      {"a.png", 8}, {"missing.png", 0}, {"missing.png", 0}};
    ASSERT_EQ(v->packImages.size(), std::size(images));
    for (size_t i = 0; i < std::size(images); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v->packImages[i].fileName, images[i].first);
        EXPECT_EQ(v->packImages[i].width, images[i].second);
        EXPECT_EQ(v->packPixels[i].size(), size_t(images[i].second) * size_t(images[i].second));
    }
    EXPECT_EQ(v->packPixels[0].data(), v->packPixels[2].data());
    EXPECT_EQ(v->packPixels[0].data(), v->packPixels[4].data());
    EXPECT_EQ(v->packPixelsHeld(), 164u);

    // The editor's additions are read again (the file may be new), within the same limit.
    writePng(packFile("a.png"), pngWriter::encode(6, 6, pngWriter::rgb, std::vector<uint8_t>(6 * 6 * 3, 3)));
    v->addPackImage("a.png");
    EXPECT_EQ(v->packImages.back().width, 6);
    EXPECT_EQ(v->packImages[0].width, 8);
    v->addPackImage("a.png");
    EXPECT_EQ(v->packImages.back().width, 0) << "past the limit";
    EXPECT_EQ(v->packPixelsHeld(), 200u);
}

// Reading ends with the chunk that completes the rows: what the stream holds after them
// is never inflated and the chunks after it are never read, while the chunk itself is
// still checked.
TEST_F(packImages, readsNoFurtherThanTheChunkThatCompletesTheRows) {
    const struct {
        const char* name;
        size_t trailingZeros;
        bool firstCrcFits, secondCrcFits;
        bool decoded;
    } cases[] = {
        {"whole.png", 0, true, true, true},
        {"damaged-after.png", 0, true, false, true},
        {"zeros-after.png", 64u << 20, true, false, true},
        {"damaged-rows.png", 0, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rowsThenMore made = rowsThenMoreData(c.trailingZeros, c.firstCrcFits, c.secondCrcFits);
        writePng(packFile(c.name), made.file);
        v->addPackImage(c.name);
        EXPECT_EQ(v->packImages.back().width, c.decoded ? 4 : 0);
        EXPECT_EQ(v->packPixels.back(), c.decoded ? made.words : std::vector<uint32_t>());
    }
}

// Chunks the pixels do not need are checked and skipped, however long; a damaged one,
// a chunk name that is no name, or a critical chunk no decoder knows ends the image.
TEST_F(packImages, checksAndSkipsTheChunksThePixelsDoNotNeed) {
    const std::vector<uint8_t> png = pngWriter::encode(3, 2, pngWriter::rgb, std::vector<uint8_t>(18, 7));
    const auto withChunk = [&png](const char* type, size_t length, bool crcFits) {
        std::vector<uint8_t> chunk;
        pngWriter::putChunk(chunk, type, std::vector<uint8_t>(length, 'x'));
        if (!crcFits) chunk.back() ^= 1;
        std::vector<uint8_t> file = png;
        file.insert(file.begin() + static_cast<long>(chunkAt(png, "IDAT")), chunk.begin(), chunk.end());
        return file;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t width;
    } cases[] = {
        {"text.png", withChunk("tEXt", 3u << 20, true), 3},
        {"damaged-text.png", withChunk("tEXt", 100, false), 0},
        {"no-name.png", withChunk("tE1t", 100, true), 0},
        {"unknown-critical.png", withChunk("ABCD", 4, true), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writePng(packFile(c.name), c.bytes);
        v->addPackImage(c.name);
        EXPECT_EQ(v->packImages.back().width, c.width);
        EXPECT_EQ(v->packPixels.back().size(), size_t(c.width) * 2);
    }
}

// Adam7 images come pass by pass and are put together as the plain image of the same
// pixels, at every size that leaves passes empty, in every colour type and depth.
TEST_F(packImages, interlacedImagesDecodeAsTheirPlainTwins) {
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {1, 9}, {9, 1}, {8, 8}, {9, 9}, {17, 5}, {5, 17}};
    const struct {
        pngWriter::colourType type;
        int depth;
        std::vector<uint8_t> alphas;  // tRNS
    } kinds[] = {
        {pngWriter::rgba, 8, {}},      {pngWriter::rgba, 16, {}},     {pngWriter::rgb, 8, {}},
        {pngWriter::rgb, 16, {}},      {pngWriter::rgb, 8, {0, 7, 0, 14, 0, 21}},
        {pngWriter::paletted, 8, {0, 128}}, {pngWriter::paletted, 4, {0, 128}}, {pngWriter::paletted, 2, {}},
        {pngWriter::paletted, 1, {64}}, {pngWriter::grey, 1, {}},     {pngWriter::grey, 2, {}},
        {pngWriter::grey, 4, {0, 3}},  {pngWriter::grey, 8, {}},      {pngWriter::grey, 16, {}},
        {pngWriter::greyAlpha, 8, {}}, {pngWriter::greyAlpha, 16, {}},
    };
    const std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    for (const auto& [width, height] : sizes) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " type " + std::to_string(kind.type) +
                         " depth " + std::to_string(kind.depth));
            const size_t bytesPerPixel = pngWriter::channelsOf(kind.type) * (kind.depth == 16 ? 2 : 1);
            const unsigned values = kind.type == pngWriter::paletted ? std::min(3u, 1u << kind.depth)
                                    : kind.depth < 8                 ? 1u << kind.depth
                                                                     : 256u;
            std::vector<uint8_t> samples(size_t(width) * size_t(height) * bytesPerPixel);
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7 % values);
            writePng(packFile("plain.png"),
                     pngWriter::encode(width, height, kind.type, samples, palette, kind.alphas, false, kind.depth));
            writePng(packFile("adam7.png"),
                     pngWriter::encode(width, height, kind.type, samples, palette, kind.alphas, true, kind.depth));
            v->addPackImage("plain.png");
            v->addPackImage("adam7.png");
            const size_t count = v->packImages.size();
            ASSERT_EQ(v->packImages[count - 2].width, width);
            EXPECT_EQ(v->packImages[count - 1].width, width);
            EXPECT_EQ(v->packImages[count - 1].height, height);
            EXPECT_EQ(v->packPixels[count - 1], v->packPixels[count - 2]);
        }
    }
}

// A decode is charged what it went through: an image read whole its pixels; a file
// that holds little for its pixels and is refused while it is read through first, the
// rows that arrived at the file's own depth, in 32-bit words (never more than its
// pixels); a file that holds more, decoded at once, its pixels; one refused from its
// header nothing.
TEST_F(packImages, aDecodeIsChargedWhatItWentThrough) {
    const auto blackOf = [](int width, int height, pngWriter::colourType type, int depth, bool interlaced) {
        const size_t bytes = size_t(width) * size_t(height) * pngWriter::channelsOf(type) * (depth == 16 ? 2 : 1);
        return pngWriter::encode(width, height, type, std::vector<uint8_t>(bytes, 0), {}, {}, interlaced, depth);
    };
    // Four bits of noise a pixel: the file holds more than a 16th of its pixels' memory.
    std::mt19937 random(1);
    std::vector<uint8_t> noise(64 * 64);
    for (uint8_t& pixel : noise) pixel = uint8_t(random() & 15);
    const std::vector<uint8_t> noisy = pngWriter::encode(64, 64, pngWriter::grey, noise, {}, {}, false, 4);
    std::vector<uint8_t> damagedFirst = blackOf(64, 64, pngWriter::rgba, 8, false);
    damagedFirst[chunkAt(damagedFirst, "IHDR") + 8 + 13 + 2] ^= 1;  // the header's CRC
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t maxPixels;
        bool decoded;
        uint64_t cost;
    } cases[] = {
        {"whole RGBA", blackOf(64, 64, pngWriter::rgba, 8, false), 4096, true, 4096},
        {"whole 1-bit grey", blackOf(256, 64, pngWriter::grey, 1, false), 16384, true, 16384},
        {"RGBA damaged at the end", damagedAtTheEnd(blackOf(64, 64, pngWriter::rgba, 8, false)), 4096, false, 4096},
        {"1-bit grey damaged at the end", damagedAtTheEnd(blackOf(256, 64, pngWriter::grey, 1, false)), 16384, false,
         512},
        {"interlaced 1-bit grey damaged at the end", damagedAtTheEnd(blackOf(256, 64, pngWriter::grey, 1, true)),
         16384, false, 512},
        {"16-bit RGBA damaged at the end", damagedAtTheEnd(blackOf(8, 8, pngWriter::rgba, 16, false)), 64, false, 64},
        {"4-bit noise", noisy, 4096, true, 4096},
        {"4-bit noise damaged at the end", damagedAtTheEnd(noisy), 4096, false, 4096},
        {"damaged header", damagedFirst, 4096, false, 0},
        {"past the limit", blackOf(64, 64, pngWriter::rgba, 8, false), 4095, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writePng(packFile("a.png"), c.bytes);
        decodedImage out;
        uint64_t cost = 99;
        EXPECT_EQ(decodePng(packFile("a.png"), c.maxPixels, out, cost), c.decoded);
        EXPECT_EQ(cost, c.cost);
        EXPECT_EQ(out.words.size(), c.decoded ? size_t(c.cost) : 0u);
    }
}

// At a load every decode is charged against the pack's limit, whether it ends in an
// image or a refusal, so that files refused on the way cannot each take the limit's
// work anew; a damaged file of few bits a pixel leaves the room its work did not take.
TEST_F(packImages, refusedImagesAreChargedAgainstThePacksLimit) {
    const auto rgbaOf = [](int side) {
        return pngWriter::encode(side, side, pngWriter::rgba, std::vector<uint8_t>(size_t(side) * size_t(side) * 4, 9));
    };
    writePng(packFile("damaged-a.png"), damagedAtTheEnd(rgbaOf(48)));
    writePng(packFile("damaged-b.png"), damagedAtTheEnd(rgbaOf(48)));
    writePng(packFile("damaged-c.png"), damagedAtTheEnd(rgbaOf(48)));
    writePng(packFile("damaged-1-bit.png"), damagedAtTheEnd(pngWriter::blank(64, 64)));
    writePng(packFile("good.png"), rgbaOf(32));
    const struct {
        const char* what;
        std::vector<std::string> images;
        std::vector<int32_t> widths;
    } cases[] = {
        {"RGBA damaged, then good", {"damaged-a.png", "good.png"}, {0, 32}},
        {"RGBA damaged twice, then good", {"damaged-a.png", "damaged-b.png", "good.png"}, {0, 0, 0}},
        {"three RGBA damaged", {"damaged-a.png", "damaged-b.png", "damaged-c.png", "good.png"}, {0, 0, 0, 0}},
        {"1-bit damaged, then good", {"damaged-1-bit.png", "good.png", "damaged-a.png"}, {0, 32, 0}},
    };
    v->packPixelLimit = 5000;  // two 48x48 images, 2,304 pixels each, and a 32x32 one of 1,024 pass it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string hires = "<ver>2\n";
        for (const std::string& image : c.images) hires += "<img>" + image + "\n";
        writeText(packFile("hires.txt"), hires);
        v->clearPack();
        v->loadPack();
        ASSERT_EQ(v->packImages.size(), c.widths.size());
        for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_EQ(v->packImages[i].width, c.widths[i]) << i;
    }
}

// No file holds more rows than deflate packs into its bytes, about 1,032 to 1: a header
// that claims more is refused before anything is made, while the smallest true files
// still decode.
TEST_F(packImages, refusesFilesTooSmallForTheRowsTheirHeadersClaim) {
    const std::vector<uint8_t> smallest = pngWriter::blank(4096, 4096, Z_BEST_COMPRESSION);
    std::vector<uint8_t> claims = smallest;
    claims[24] = 8;  // eight bits of grey: rows of 4,097 bytes, in 2 kB that hold rows of 513
    // The header's CRC, as a tool that writes such a file sets it.
    const uLong crc = crc32(0, claims.data() + 12, 17);
    for (int i = 0; i < 4; ++i) claims[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t width;
    } cases[] = {
        {"smallest.png", smallest, 4096},
        {"claims.png", claims, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writePng(packFile(c.name), c.bytes);
        v->addPackImage(c.name);
        EXPECT_EQ(v->packImages.back().width, c.width);
        EXPECT_EQ(v->packPixels.back().size(), size_t(c.width) * size_t(c.width));
    }
}

// A named pipe in place of an image is not opened for reading: it would wait for a writer.
TEST_F(packImages, aNamedPipeIsNoImage) {
    namedPipe pipe(packFile("pipe.png"));
    ASSERT_TRUE(pipe.made);
    v->addPackImage("pipe.png");
    EXPECT_EQ(v->packImages.back().width, 0);
    EXPECT_FALSE(pipe.readerWaited());
}

}  // namespace
