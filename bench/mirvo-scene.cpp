// Writes the benchmark scene's ROM (see sceneRom.h), for mirvo-bench to run like any
// other, or a graphics pack beside a ROM that maps every tile (see benchPack.h), for
// mirvo-bench --picture cache.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/benchPack.h"
#include "bench/sceneRom.h"

namespace {

constexpr int failed = 3;

bool writeFile(const std::string& path, const void* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    if (file) return true;
    std::fprintf(stderr, "mirvo-scene: cannot write %s\n", path.c_str());
    return false;
}

// The pack goes where the program looks for it: the ROM's path without its extension.
int writePack(const std::string& romPath) {
    std::ifstream file(romPath, std::ios::binary);
    const std::vector<uint8_t> rom((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    benchPack pack;
    std::string problem;
    if (!file || !buildBenchPack(rom, pack, problem)) {
        std::fprintf(stderr, "mirvo-scene: no pack for %s: %s\n", romPath.c_str(),
                     problem.empty() ? "cannot read it" : problem.c_str());
        return failed;
    }
    const std::string folder = std::filesystem::path(romPath).replace_extension().string();
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    if (!writeFile(folder + "/" + benchPackImageName, pack.image.data(), pack.image.size()) ||
        !writeFile(folder + "/hires.txt", pack.hiresText.data(), pack.hiresText.size()))
        return failed;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "pack") == 0) return writePack(argv[2]);
    sceneVariant variant;
    if (argc != 3 || !findScene(argv[1], variant)) {
        std::string names;
        for (const namedScene& scene : namedScenes) names += (names.empty() ? "" : "|") + std::string(scene.name);
        std::fprintf(stderr, "mirvo-scene: usage: mirvo-scene %s FILE, or mirvo-scene pack ROM\n", names.c_str());
        return failed;
    }
    const std::vector<uint8_t> rom = buildSceneRom(variant);
    return writeFile(argv[2], rom.data(), rom.size()) ? 0 : failed;
}
