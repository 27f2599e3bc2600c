// Writes the benchmark scene's ROM (see sceneRom.h), for mirvo-bench to run like any other.

#include <cstdio>
#include <cstring>
#include <fstream>

#include "bench/sceneRom.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "polling") != 0 && std::strcmp(argv[1], "timed") != 0)) {
        std::fprintf(stderr, "mirvo-scene: usage: mirvo-scene polling|timed FILE\n");
        return 3;
    }
    const std::vector<uint8_t> rom = buildSceneRom(std::strcmp(argv[1], "polling") == 0 ? sceneWait::polling
                                                                                       : sceneWait::timed);
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "mirvo-scene: cannot write %s\n", argv[2]);
        return 3;
    }
    return 0;
}
