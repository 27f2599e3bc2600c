/*
 * Writes the input as a ROM file and loads it in a fresh core scope. When the cartridge takes it,
 * the game runs two frames, and a capture, restore and capture must give identical state. romSeeds
 * gives the busy game on each listed mapper, with CHR ROM and with CHR RAM.
 */
#include <fstream>

#include "core/apu.h"
#include "core/cartridge.h"
#include "core/coreScope.h"
#include "core/emulation.h"
#include "core/gameSession.h"
#include "tests/fuzz/fuzzPass.h"
#include "tests/fuzz/fuzzTargets.h"
#include "tests/support/busyGame.h"

namespace {

constexpr int framesPerInput = 2;

}  // namespace

std::string fuzzRomLoader(const uint8_t* data, size_t size) {
    const std::string path = fuzzScratchFile("rom.nes");
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    coreScope scope;
    gLinks = coreLinks();
    gRenderer = &fuzzPicture();
    scope.cart.loadRom(path);
    // A ROM the cartridge refuses is not a failure.
    if (!scope.cart.loaded) return "";
    createGameObjects();
    resetGameObjects();
    prepareApuOutput(*gApu);
    // Each frame must end within two frames' worth of CPU cycles.
    for (int frame = 0; frame < framesPerInput; ++frame)
        if (!runToFrameEnd(2)) return "no frame end within two frames' worth of CPU cycles";
    const std::vector<uint8_t> state = captureGameState();
    if (!restoreGameState(state.data(), state.size())) return "the game's own state was refused";
    // Comparing the bytes after the restore shows that restoring and capturing give back exactly
    // what was captured.
    if (captureGameState() != state) return "a state round trip changed the game";
    return "";
}

// The busy game on every mapper number, with CHR ROM and with CHR RAM, in 32 KB of PRG.
std::vector<std::vector<uint8_t>> romSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    // chrBanks 1 gives CHR ROM and 0 gives CHR RAM: eleven mappers times two, 22 seeds.
    for (uint8_t number : {0, 1, 2, 3, 4, 7, 9, 10, 16, 153, 159})
        for (uint8_t chrBanks : {1, 0}) seeds.push_back(busyImage(number, chrBanks, 0, 2).bytes());
    return seeds;
}
