/*
 * Fuzzes the graphics pack loader by round-tripping it. The input's first byte picks CHR RAM or
 * CHR ROM, and the rest becomes the pack's files. The pack is loaded and checked against the
 * model's invariants, then saved, reloaded and compared field by field, then saved again to show
 * the bytes do not move. modelOf snapshots what a save must keep, and difference compares two
 * snapshots, allowing for a brightness rounded as the file prints it. Packs whose image lines name
 * a file the save itself writes pass without a round trip.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "base/strings.h"
#include "tests/fuzz/fuzzFiles.h"
#include "tests/fuzz/fuzzTargets.h"
#include "tests/fuzz/packGame.h"
#include "tests/pack/pngWriter.h"

namespace {

// What is wrong with the model's invariants, or an empty text.
std::string brokenInvariant(const video& v) {
    // Images and pixel buffers are parallel by index, and the loop below reads both with the same
    // i, so their counts are compared first.
    if (v.packImages.size() != v.packPixels.size()) return "images and pixel buffers differ in number";
    for (size_t i = 0; i < v.packImages.size(); ++i)
        if (v.packPixels[i].size() != size_t(v.packImages[i].width) * size_t(v.packImages[i].height))
            return "an image's pixels do not fit its size";
    // The cap must hold after any load, however large the images an input claims to hold.
    if (v.packPixelsHeld() > v.packPixelLimit) return "the pack holds more pixels than it may";
    // The loop below indexes packGroupIndex by tile id, so a missing index ends the check here.
    if (!v.packGroupIndex) return "no group index after a load";
    for (int32_t t = 0; t < v.packTileIdCount; ++t) {
        const int32_t g = v.packGroupIndex[t];
        // -1 marks a tile with no group; any other negative value, or one at or past
        // packGroups.size(), is reported.
        if (g == -1) continue;
        if (g < 0 || size_t(g) >= v.packGroups.size() || v.packGroups[size_t(g)].tileId != t)
            return "a group index names another tile's group";
        const tileGroup& group = v.packGroups[size_t(g)];
        // A default may be -1 or a real mapping: with two mappings, -1, 0 and 1 pass and 2 fails.
        if (group.defaultIndex < -1 || group.defaultIndex >= int32_t(group.mappings.size()))
            return "a default names no mapping";
    }
    return "";
}

// The model as a save would have to keep it: images with their pixels, each tile id's
// mappings in order with its default, the scale and the palette.
struct packModel {
    int scale = 0;
    std::vector<packImage> images;
    std::vector<std::vector<uint32_t>> pixels;
    std::vector<tileGroup> groups;  // in tile-id order
    std::vector<uint32_t> palette;
};

packModel modelOf(const video& v) {
    packModel model;
    model.scale = v.packScale;
    for (size_t i = 0; i < v.packImages.size(); ++i) {
        model.images.push_back(v.packImages[i]);
        model.pixels.push_back(v.packPixels[i]);
    }
    // Groups are gathered by walking tile ids rather than packGroups, so two loads that store
    // groups in another order still compare equal when each tile's group matches.
    for (int32_t t = 0; t < v.packTileIdCount; ++t)
        if (v.packGroupIndex[t] != -1) model.groups.push_back(v.packGroups[size_t(v.packGroupIndex[t])]);
    model.palette.assign(std::begin(v.palette), std::end(v.palette));
    return model;
}

// A brightness as the file holds it, six significant digits: printed and read back by
// the C library, not by the pack's own formatter and parser, which a test of them
// cannot lean on.
float asWritten(float brightness) {
    char text[32];
    // With six significant digits, 0.3333333 prints as 0.333333 and 1.23456789e-3 as 0.00123457,
    // so a reloaded brightness is compared with that rounding, not with the value first read.
    std::snprintf(text, sizeof text, "%.6g", double(brightness));
    return std::strtof(text, nullptr);
}

// What differs between the model saved and the model read back, or an empty text.
std::string difference(const packModel& saved, const packModel& read) {
    if (read.scale != saved.scale) return "the scale";
    if (read.images.size() != saved.images.size()) return "the number of images";
    for (size_t i = 0; i < saved.images.size(); ++i)
        if (read.images[i].fileName != saved.images[i].fileName || read.images[i].width != saved.images[i].width ||
            read.images[i].height != saved.images[i].height || read.pixels[i] != saved.pixels[i])
            return "image " + std::to_string(i);
    if (read.groups.size() != saved.groups.size()) return "the number of mapped tiles";
    for (size_t g = 0; g < saved.groups.size(); ++g) {
        const tileGroup &a = saved.groups[g], &b = read.groups[g];
        const std::string tile = "tile " + std::to_string(a.tileId);
        // The counts are checked before the mappings are walked, so the loop below never indexes
        // past the shorter list.
        if (b.tileId != a.tileId || b.defaultIndex != a.defaultIndex || b.mappings.size() != a.mappings.size())
            return tile;
        for (size_t i = 0; i < a.mappings.size(); ++i) {
            const tileMapping &x = a.mappings[i], &y = b.mappings[i];
            // The whole tileData array is compared byte for byte, so CHR data carried on a tile
            // line must survive the save exactly.
            if (y.sourceIndex != x.sourceIndex || y.paletteKey != x.paletteKey || y.x != x.x || y.y != x.y ||
                std::memcmp(y.tileData, x.tileData, sizeof x.tileData) != 0)
                return tile + ", mapping " + std::to_string(i);
            if (y.brightness != asWritten(x.brightness))
                return tile + ", mapping " + std::to_string(i) + ": brightness " + std::to_string(y.brightness) +
                       " for " + std::to_string(x.brightness);
        }
    }
    if (read.palette != saved.palette) return "the palette";
    return "";
}

std::string savedFiles(const std::string& folder) {
    // Both files are joined with a separator, so one string comparison covers hires.txt and
    // palette.dat together.
    return readFuzzFile(folder + "/hires.txt") + "\n--\n" + readFuzzFile(folder + "/palette.dat");
}

// Whether an image line names a file that the save itself writes, which then is no
// longer the file that was read: a pack no one makes, left out.
bool namesASavedFile(const video& v, const std::string& folder) {
    for (const packImage& image : v.packImages) {
        const std::string path = packFilePath(folder, image.fileName);
        if (path.empty()) continue;
        // Normalising lets a name such as ./hires.txt or x/../palette.dat match the file the save
        // writes, including the temporary names it writes first.
        const std::filesystem::path named = std::filesystem::path(path).lexically_normal();
        for (const char* saved : {"hires.txt", "palette.dat", "hires.txt.tmp", "palette.dat.tmp"})
            if (named == std::filesystem::path(folder + "/" + saved).lexically_normal()) return true;
    }
    return false;
}

std::string loadSaveLoad(packGame& game) {
    video& v = game.picture;
    v.clearPack();
    v.loadPack();
    std::string problem = brokenInvariant(v);
    if (!problem.empty()) return problem;
    // The invariants have already been checked; such a pack gets no round trip and passes.
    if (namesASavedFile(v, game.packFolder())) return "";
    // The model as first loaded is the reference that the reloaded model must match.
    const packModel first = modelOf(v);
    const packSaveResult saved = v.savePack();
    if (!saved) return "the pack was not saved: " + saved.problem;
    // The first save's bytes are kept so the save of the reloaded pack can be shown to write
    // exactly the same.
    const std::string firstFiles = savedFiles(game.packFolder());
    v.clearPack();
    v.loadPack();
    problem = brokenInvariant(v);
    if (!problem.empty()) return "after a save: " + problem;
    const std::string differs = difference(first, modelOf(v));
    if (!differs.empty()) return "the pack read back differs from the pack saved: " + differs;
    if (!v.savePack()) return "the pack read back was not saved";
    // A save of what was read back must reproduce the first save byte for byte; otherwise repeated
    // saves would drift.
    if (savedFiles(game.packFolder()) != firstFiles) return "a second save wrote other bytes";
    return "";
}

}  // namespace

std::string fuzzGraphicsPack(const uint8_t* data, size_t size) {
    // An empty input has no byte to choose the CHR kind; it passes.
    if (size == 0) return "";
    // Bit 0 of the first byte gives CHR RAM when set.
    packGame game((data[0] & 1) != 0);
    writeFuzzFiles(game.packFolder(), splitFuzzFiles(data + 1, size - 1, "hires.txt"));
    return loadSaveLoad(game);
}

std::vector<std::vector<uint8_t>> graphicsPackSeeds() {
    const auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    const std::string rgba = text(pngWriter::encode(2, 2, pngWriter::rgba, std::vector<uint8_t>(16, 0x80)));
    const std::string paletted =
        text(pngWriter::encode(16, 16, pngWriter::paletted, std::vector<uint8_t>(256, 1), {0, 0, 0, 255, 0, 0}, {0}));
    const std::string rgb = text(pngWriter::encode(32, 8, pngWriter::rgb, std::vector<uint8_t>(32 * 8 * 3, 9)));
    // Sixteen numbers appended to a tile line, as the CHR RAM seed's tile lines carry them.
    const std::string chrData = ", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16";
    const std::string palette(192, '\x40');
    // This seed lists a.png twice, gives tile 37 two mappings, and holds brightnesses that a save
    // must round.
    const std::vector<fuzzFile> plain = {
        {"hires.txt",
         "<ver>2\n<scale>2\n<img>a.png\n<img>b.png\n<img>a.png\n<tile>37,0,22,39,15,0,0,1,Y\n"
         "<tile>37,1,22,39,16,8,0,0.75,N\n<tile>3,2,1,2,3,16,0,1,N\n<tile>11,7,1,2,3,0,0,1,N\n"
         // Brightness of six significant digits and more, which a save rounds to six.
         "<tile>3,0,4,5,6,0,8,0.707107,Y\n<tile>12,1,1,2,3,8,8,0.3333333,N\n<tile>12,0,1,2,4,8,8,1.23456789e-3,N\n"},
        {"a.png", rgba},
        {"b.png", paletted},
        {"palette.dat", palette},
    };
    // This seed uses CRLF endings and a stray \r\r. It places <ver>1 after a tile, has a tile line
    // without a brightness, and puts a file named c.png\r beside c.png.
    const std::vector<fuzzFile> oldest = {
        {"hires.txt",
         "<scale>4\r\n<tile>5,1,15,22,48,8,16,N\r\n<img>c.png\r\r\n<ver>1\r\n<tile>5,0,15,22,49,0,0,0.5,Y\r\n"
         "<img>c.png\r\n"},
        {"c.png\r", rgb},
        {"c.png", rgb},
    };
    // Tile 900 has two lines that differ only in the default flag.
    const std::vector<fuzzFile> chrRam = {
        {"hires.txt",
         "<ver>2\n<img>a.png\n<tile>900,0,1,2,3,0,0,1,Y" + chrData + "\n<tile>900,0,1,2,3,0,0,1,N" + chrData + "\n"},
        {"a.png", rgba},
    };
    // The leading byte is the one fuzzGraphicsPack reads: 1 gives the CHR RAM game.
    return {joinFuzzFiles(0, plain), joinFuzzFiles(0, oldest), joinFuzzFiles(1, chrRam)};
}
