/*
 * Fuzzes the editor's tile-sighting data. Byte 0 picks CHR RAM and Optimize, and the rest is split
 * into screen.dat and the screens' files in a pack game's edit folder. After a load the tables are
 * checked for their invariants and compared, as text, with readEditorFiles' independent read of
 * the same files. Then come an optional removeRedundantScreens and two rounds of rewrite and load;
 * these must keep the same screens and sightings and settle to identical models and bytes. Each
 * check returns the first problem as text, or an empty string when none.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "tests/fuzz/editorFileModel.h"
#include "tests/fuzz/fuzzFiles.h"
#include "tests/fuzz/fuzzTargets.h"
#include "tests/fuzz/packGame.h"

namespace {

// Bits of input byte 0; the seeds set them through joinFuzzFiles.
constexpr uint8_t chrRamChoice = 1;
constexpr uint8_t optimizeChoice = 2;

// A sighting's fields after its screen.
std::string sightingFields(const tileMapping& s) {
    std::string text = std::to_string(s.paletteKey) + " " + std::to_string(s.x) + " " + std::to_string(s.y) + " " +
                       std::to_string(s.isBackground);
    for (uint8_t byte : s.tileData) text += " " + std::to_string(byte);
    return text;
}

// Groups in stored order, each sighting with its screen index, then the index for every tile id.
// Two loads compare equal only when they build groups and sightings in the same order.
std::string tableText(const std::vector<tileGroup>& groups, const int32_t* index, int32_t tileIdCount) {
    std::string text;
    for (const tileGroup& group : groups) {
        text += "group " + std::to_string(group.tileId) + " " + std::to_string(group.defaultIndex) + "\n";
        for (const tileMapping& s : group.mappings)
            text += " " + std::to_string(s.sourceIndex) + " " + sightingFields(s) + "\n";
    }
    for (int32_t t = 0; t < tileIdCount; ++t) text += std::to_string(index[t]) + " ";
    return text + "\n";
}

std::string screensText(const std::vector<std::string>& names, const std::vector<std::string>& labels) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) text += "screen " + names[i] + ";" + labels[i] + "\n";
    return text;
}

// The editor data as its files must keep it.
std::string modelText(const std::vector<std::string>& names, const std::vector<std::string>& labels,
                      const std::vector<tileGroup>& first, const int32_t* firstIndex,
                      const std::vector<tileGroup>& all, const int32_t* allIndex, int32_t tileIdCount) {
    return screensText(names, labels) + tableText(first, firstIndex, tileIdCount) +
           tableText(all, allIndex, tileIdCount);
}

std::string modelText(const video& v) {
    return modelText(v.screenNames, v.screenLabels, v.firstSightings, v.firstSightingIndex.get(), v.allSightings,
                     v.allSightingIndex.get(), v.editorTileIdCount);
}

std::string modelText(const editorFileModel& m, int32_t tileIdCount) {
    return modelText(m.screenNames, m.screenLabels, m.firstSightings, m.firstSightingIndex.data(), m.allSightings,
                     m.allSightingIndex.data(), tileIdCount);
}

// The screens and every sighting, each with its screen's name, in sorted order: what an
// Optimize keeps, whatever order a load then gives its groups and sightings.
std::string keptText(const video& v) {
    std::string text = screensText(v.screenNames, v.screenLabels);
    // Uses the screen's name instead of sourceIndex, so the text does not depend on screen
    // numbering. It indexes screenNames unchecked, so it is called only after brokenInvariant has
    // passed.
    for (const std::vector<tileGroup>* table : {&v.firstSightings, &v.allSightings}) {
        std::vector<std::string> lines;
        for (const tileGroup& group : *table)
            for (const tileMapping& s : group.mappings)
                lines.push_back(std::to_string(group.tileId) + " " + v.screenNames[size_t(s.sourceIndex)] + " " +
                                sightingFields(s));
        std::sort(lines.begin(), lines.end());
        text += "table\n";
        for (const std::string& line : lines) text += line + "\n";
    }
    return text;
}

// What is wrong with the tables, or an empty text.
std::string brokenInvariant(const video& v) {
    // Checks run in order: name and label counts, then every sighting's screen in range, then each
    // index entry being -1 or naming a group of that very tile id; the first failure is returned.
    if (v.screenNames.size() != v.screenLabels.size()) return "names and labels differ in number";
    for (const std::vector<tileGroup>* table : {&v.firstSightings, &v.allSightings})
        for (const tileGroup& group : *table)
            for (const tileMapping& s : group.mappings)
                if (s.sourceIndex < 0 || size_t(s.sourceIndex) >= v.screenNames.size())
                    return "a sighting names no screen";
    // Example: index[5] == 2 passes only when there are at least three groups and group 2 has
    // tileId 5.
    for (const auto& [groups, index] : {std::make_pair(&v.firstSightings, v.firstSightingIndex.get()),
                                        std::make_pair(&v.allSightings, v.allSightingIndex.get())})
        for (int32_t t = 0; t < v.editorTileIdCount; ++t)
            if (index[t] != -1 &&
                (index[t] < 0 || size_t(index[t]) >= groups->size() || (*groups)[size_t(index[t])].tileId != t))
                return "a sighting index names another tile's group";
    return "";
}

// "screen.dat" and the ".dat" files a rewrite writes, and the "_a.dat" files it keeps.
std::string writtenFiles(const video& v, const std::string& folder) {
    // A missing file reads as empty text, so a file that one rewrite writes and another does not
    // still shows as a difference.
    std::string text = readFuzzFile(folder + "screen.dat");
    for (const std::string& name : v.screenNames)
        text += "\n--\n" + readFuzzFile(folder + name + ".dat") + "\n--\n" + readFuzzFile(folder + name + "_a.dat");
    return text;
}

// A rewrite, then a load of what it wrote: the model and the files it made.
std::string rewriteAndLoad(video& v, const std::string& folder, std::string& model, std::string& files) {
    // The files are read before the reload, so the model comes from exactly the bytes this rewrite
    // left.
    v.rewriteScreenData();
    files = writtenFiles(v, folder);
    v.loadEditorData();
    model = modelText(v);
    return brokenInvariant(v);
}

}  // namespace

std::string fuzzEditorData(const uint8_t* data, size_t size) {
    // An empty input has no choice byte and passes untested.
    if (size == 0) return "";
    packGame game((data[0] & chrRamChoice) != 0);
    video& v = game.picture;
    const std::string folder = game.editFolder();
    // The first file is named screen.dat; each later one is named by its "@@" line.
    writeFuzzFiles(folder, splitFuzzFiles(data + 1, size - 1, "screen.dat"));
    v.loadEditorData();
    std::string problem = brokenInvariant(v);
    if (!problem.empty()) return problem;
    const std::string loaded = modelText(v);
    // readEditorFiles reads the folder without the loader, so a line the loader drops or misreads
    // shows up here.
    if (loaded != modelText(readEditorFiles(folder, v.editorChrRam, v.editorTileIdCount), v.editorTileIdCount))
        return "the data loaded differs from the data the files hold";
    const bool optimized = (data[0] & optimizeChoice) != 0;
    if (optimized) {
        v.removeRedundantScreens();
        problem = brokenInvariant(v);
        if (!problem.empty()) return "after Optimize: " + problem;
    }
    // Taken after the optional Optimize and before any rewrite, as the reference every reload must
    // match.
    const std::string kept = keptText(v);
    std::string firstModel, firstFiles, secondModel, secondFiles;
    problem = rewriteAndLoad(v, folder, firstModel, firstFiles);
    if (!problem.empty()) return "after a rewrite: " + problem;
    // Optimize may leave empty groups and moved sightings that a load orders otherwise.
    if (!optimized && firstModel != loaded) return "the data read back differs from the data written";
    if (keptText(v) != kept) return "the data read back holds other screens or sightings than were written";
    // The second round's invariant result is not checked on its own; its model and files must
    // equal the first round's, which passed it.
    rewriteAndLoad(v, folder, secondModel, secondFiles);
    if (secondModel != firstModel) return "the data read back a second time differs";
    if (secondFiles != firstFiles) return "a second rewrite wrote other bytes";
    return "";
}

// Three sets of files: two screens sharing sightings, screens with plain names and extra
// separators and carriage returns, and CHR RAM sightings whose 16 extra numbers make 22 in all.
// The first two run with and without Optimize, the third with both bits set.
std::vector<std::vector<uint8_t>> editorDataSeeds() {
    const std::string a = "20240101120000X0000000000001", b = "20240101120000X0000000000002";
    const std::string data = ", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16";
    const std::vector<fuzzFile> recorded = {
        {"screen.dat", a + ";/\n" + b + ";Title\r\n"},
        {a + ".dat", "Y, 37, 22, 39, 15, 120, 48\nN, 5, 1, 2, 3, 200, 16\n"},
        {a + "_a.dat", "Y, 37, 22, 39, 15, 120, 48\nN, 5, 1, 2, 3, 200, 16\nY, 6, 1, 2, 3, 0, 0\n"},
        {b + ".dat", "Y, 6, 1, 2, 3, 0, 0\n"},
        {b + "_a.dat", "Y, 6, 1, 2, 3, 0, 0\nY, 37, 22, 39, 15, 8, 8\nN, 5, 1, 2, 3, 0, 8\n"},
    };
    const std::vector<fuzzFile> named = {
        {"screen.dat", "\xEF\xBB\xBFtitle;;\nboss;Boss\r\r\nscreen;x\ntitle_a;y\n"},
        {"title.dat", "Y, 1, 1, 2, 3, 0, 0\r\nY, 2, 1, 2, 3, 8, 0\n"},
        {"title_a.dat", "Y, 1, 1, 2, 3, 0, 0\nY, 2, 1, 2, 3, 8, 0\nN, 3, 4, 5, 6, -3, 9\n"},
        {"boss.dat", "N, 3, 4, 5, 6, -3, 9\n"},
        {"boss_a.dat", "N, 3, 4, 5, 6, -3, 9\nY, 1, 1, 2, 3, 0, 0\n"},
    };
    const std::vector<fuzzFile> chrRam = {
        {"screen.dat", a + ";/\n"},
        {a + ".dat", "Y, 900, 1, 2, 3, 0, 0" + data + "\nY, 900, 1, 2, 3, 8, 0" + data + "\n"},
        {a + "_a.dat", "Y, 900, 1, 2, 3, 0, 0" + data + "\n"},
    };
    return {joinFuzzFiles(0, recorded), joinFuzzFiles(optimizeChoice, recorded), joinFuzzFiles(0, named),
            joinFuzzFiles(optimizeChoice, named), joinFuzzFiles(chrRamChoice | optimizeChoice, chrRam)};
}
