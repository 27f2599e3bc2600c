#include <png.h>
#include <wx/image.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "gui/packEditorFiles.h"
#include "tests/fuzz/fuzzFiles.h"
#include "tests/fuzz/fuzzTargets.h"
#include "tests/fuzz/packGame.h"
#include "tests/pack/pngWriter.h"

namespace {

constexpr int headerBytes = 5;  // the choice, then x and y as signed 16-bit numbers
constexpr uint8_t fixCrcs = 4;  // choice bit: the image's chunks get their right CRCs
const paletteKey fuzzKey = 0x03020001;

int16_t signed16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

uint32_t bigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Mutations mostly break a chunk's CRC, which ends the image at once; with them
// mended, the decoder sees the mutated headers and pixels.
void mendCrcs(std::string& png) {
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint64_t length = bigEndian(png, at);
        if (at + 12 + length > png.size()) return;
        const auto* chunk = reinterpret_cast<const Bytef*>(png.data() + at + 4);
        const uint32_t crc = static_cast<uint32_t>(crc32(0, chunk, static_cast<uInt>(length + 4)));
        for (size_t i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

// The row as the console draws it: pattern 0xF0/0xCC in the key's colours.
uint32_t consoleTexel(const video& v, int column) {
    const int bit = 7 - column;
    const int value = (0xCC >> bit & 1) << 1 | (0xF0 >> bit & 1);
    const uint32_t colours[4] = {0, v.palette[fuzzKey & 63], v.palette[fuzzKey >> 16 & 63],
                                 v.palette[fuzzKey >> 24 & 63]};
    return colours[value];
}

// Each row of tile 0 through the lookup, background and sprite: the image's pixels
// where the mapping's square lies inside the decoded image, else the console's row.
std::string lookUpRows(video& v) {
    const tileMapping& m = v.packGroups[size_t(v.packGroupIndex[0])].mappings[0];
    const int s = v.packScale;
    const packImage& image = v.packImages[0];
    const bool inside =
        m.x >= 0 && m.y >= 0 && int64_t(m.x) + 8 * s <= image.width && int64_t(m.y) + 8 * s <= image.height;
    v.emptyTileCache();
    for (bool background : {true, false}) {
        const uint32_t* atlas = background ? v.bgAtlasPixels : v.spriteAtlasPixels;
        for (uint8_t row = 0; row < 8; ++row) {
            const tileLocation at = v.lookupTile(background, 0, row, fuzzKey, 0xF0, 0xCC, 0);
            if (at.scale != (inside ? s : 1)) return "a row came back at the wrong scale";
            for (int k = 0; k < at.scale; ++k)
                for (int i = 0; i < 8 * at.scale; ++i) {
                    const uint32_t texel = atlas[size_t(at.y + k) * video::atlasWidth + size_t(at.x + i)];
                    const uint32_t expected =
                        inside ? v.packPixels[0][size_t(m.y + row * s + k) * size_t(image.width) + size_t(m.x + i)]
                               : consoleTexel(v, i);
                    if (texel != expected) return "a row's texels are not the pixels it stands for";
                }
        }
    }
    return "";
}

// The pixels of a PNG file as libpng's own simplified reader gives them, RGBA words;
// false when it refuses the file.
bool simplifiedRead(const std::string& path, std::vector<uint32_t>& words, png_uint_32& width, png_uint_32& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = image.width;
    height = image.height;
    words.resize(size_t(width) * height);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 | uint32_t(bytes[4 * i + 2]) << 8 |
                   bytes[4 * i + 3];
    return true;
}

// The editor reads the image as the pack does and writes it with its own PNG writer,
// as when it copies an image into the pack: read by libpng's own simplified reader, not
// the pack's, the copy holds the same pixels and alpha.
std::string editorCopy(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxImage image = readImageQuietly(path);
    if (!image.IsOk()) return "the editor cannot read the image the pack decoded";
    const std::string copy = fuzzScratchFile("copy.png");
    if (!writeImageFile(image, copy)) return "the editor's PNG writer wrote nothing";
    std::vector<uint32_t> words;
    png_uint_32 copyWidth = 0, copyHeight = 0;
    if (!simplifiedRead(copy, words, copyWidth, copyHeight)) return "libpng cannot read the editor's copy";
    if (copyWidth != png_uint_32(width) || copyHeight != png_uint_32(height))
        return "the editor's copy has another size";
    if (words != pixels) return "the editor's copy holds other pixels";
    return "";
}

}  // namespace

std::string fuzzPackImage(const uint8_t* data, size_t size) {
    if (size < headerBytes) return "";
    packGame game(false);
    video& v = game.picture;
    const int scale = 1 << ((data[0] & 3) % 3);
    const std::string hires = "<ver>2\n<scale>" + std::to_string(scale) + "\n<img>a.png\n<tile>0,0,1,2,3,0,0,1,Y\n";
    std::string png(reinterpret_cast<const char*>(data) + headerBytes, size - headerBytes);
    if (data[0] & fixCrcs) mendCrcs(png);
    writeFuzzFiles(game.packFolder(), {{"hires.txt", hires}, {"a.png", png}});
    v.clearPack();
    v.loadPack();
    if (v.packImages.size() != 1 || v.packPixels.size() != 1) return "the image's line gave no single record";
    const packImage image = v.packImages[0];
    if (v.packPixels[0].size() != size_t(image.width) * size_t(image.height)) return "the pixels do not fit the size";
    const std::vector<uint32_t> pixels = v.packPixels[0];
    // The square goes where the input says, around the image's far corner too.
    tileMapping& m = v.packGroups[size_t(v.packGroupIndex[0])].mappings[0];
    m.x = signed16(data + 1) + (data[1] & 1 ? image.width - 8 * scale : 0);
    m.y = signed16(data + 3) + (data[3] & 1 ? image.height - 8 * scale : 0);
    const int32_t placedX = m.x, placedY = m.y;
    std::string problem = lookUpRows(v);
    if (!problem.empty()) return problem;

    const packSaveResult saved = v.savePack();
    if (!saved) return "the pack was not saved: " + saved.problem;
    const std::string written = readFuzzFile(game.packFolder() + "/hires.txt");
    v.clearPack();
    v.loadPack();
    if (v.packImages.size() != 1 || v.packImages[0].width != image.width || v.packImages[0].height != image.height ||
        v.packPixels[0] != pixels)
        return "a second load decoded the image otherwise";
    if (v.packGroupIndex[0] < 0 || v.packGroups[size_t(v.packGroupIndex[0])].mappings.size() != 1 ||
        v.packGroups[size_t(v.packGroupIndex[0])].mappings[0].x != placedX ||
        v.packGroups[size_t(v.packGroupIndex[0])].mappings[0].y != placedY)
        return "the mapping read back differs from the one saved";
    if (!v.savePack() || readFuzzFile(game.packFolder() + "/hires.txt") != written)
        return "a second save wrote other bytes";
    return image.width > 0 ? editorCopy(game.packFolder() + "/a.png", image.width, image.height, pixels) : "";
}

std::vector<std::vector<uint8_t>> packImageSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    const std::vector<std::vector<uint8_t>> images = {
        pngWriter::encode(16, 16, pngWriter::rgba, std::vector<uint8_t>(16 * 16 * 4, 0x5A)),
        pngWriter::encode(40, 24, pngWriter::rgb, std::vector<uint8_t>(40 * 24 * 3, 0x33)),
        pngWriter::encode(8, 8, pngWriter::paletted, std::vector<uint8_t>(64, 1), {0, 0, 0, 9, 8, 7}, {0, 200}),
        pngWriter::blank(64, 64),
    };
    const uint8_t headers[][headerBytes] = {
        {1 | fixCrcs, 0, 0, 0, 0}, {0, 8, 0, 8, 0}, {2 | fixCrcs, 1, 0, 1, 0}, {1, 0xFF, 0xFF, 3, 0}};
    for (size_t i = 0; i < images.size(); ++i) {
        std::vector<uint8_t> seed(headers[i], headers[i] + headerBytes);
        seed.insert(seed.end(), images[i].begin(), images[i].end());
        seeds.push_back(seed);
    }
    return seeds;
}
