// mirvo-fuzz-seeds FOLDER [ROMS]: writes the harnesses' seed inputs, made from code, to
// FOLDER/<harness> (rom, state, settings, pack, image, audio, audiofile, editor); with
// ROMS, the iNES files of that folder (and below) of up to 64 KB join the ROM seeds.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/fuzzTargets.h"
#include "tests/support/inesImage.h"

namespace {

constexpr uintmax_t largestRomSeed = 65536 + 16;

void writeSeeds(const std::filesystem::path& folder, const std::vector<std::vector<uint8_t>>& seeds) {
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < seeds.size(); ++i) writeFileBytes((folder / ("seed" + std::to_string(i))).string(), seeds[i]);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mirvo-fuzz-seeds FOLDER [ROMS]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    writeSeeds(out / "rom", romSeeds());
    writeSeeds(out / "state", stateSeeds());
    writeSeeds(out / "settings", settingsSeeds());
    writeSeeds(out / "pack", graphicsPackSeeds());
    writeSeeds(out / "image", packImageSeeds());
    writeSeeds(out / "audio", audioPackSeeds());
    writeSeeds(out / "audiofile", audioFileSeeds());
    writeSeeds(out / "editor", editorDataSeeds());
    if (argc == 3 && std::filesystem::is_directory(argv[2])) {
        int copied = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[2])) {
            if (entry.path().extension() != ".nes" || entry.file_size() > largestRomSeed) continue;
            writeFileBytes((out / "rom" / ("shared" + std::to_string(copied++) + ".nes")).string(),
                           readFileBytes(entry.path().string()));
        }
    }
    return 0;
}
