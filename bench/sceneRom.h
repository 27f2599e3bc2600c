#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A benchmark scene built from code: a cartridge whose picture has a status bar over a
// scrolling playfield, split by sprite 0, with 63 more sprites moving across it. Every
// variant draws the same frames; they differ in how the program finds the split and the
// frame's end, in the board and in what else it does while the screen is drawn.
enum class sceneWait {
    // As most games with a status bar do: polls $2002 for sprite 0's flag to clear,
    // then for the hit, then for vblank.
    polling,
    // NMI-driven; a counted delay loop in the NMI handler reaches the split line.
    timed,
};

// The board; the tiles are the same on each.
enum class sceneBoard {
    nromChrRam,   // NROM, the tiles copied into CHR RAM
    cnromChrRom,  // CNROM (mapper 3), the tiles in CHR ROM
    mmc1ChrRom,   // MMC1 (mapper 1), the tiles in CHR ROM
    mmc1ChrRam,   // MMC1, the tiles copied into CHR RAM
    uxromChrRam,  // UxROM (mapper 2), the tiles copied into CHR RAM
};

struct sceneVariant {
    sceneWait wait = sceneWait::polling;
    sceneBoard board = sceneBoard::nromChrRam;
    // After the split, as a game's frame work does: both pads read three times, the
    // sound registers written once, from the middle of the screen (see padBytes).
    bool padsAndSound = false;
};

// Where a scene with padsAndSound keeps the bits it reads: pad 1's three reads, then
// pad 2's, one zero-page byte each, the first button (A) in bit 7.
constexpr uint8_t padBytes = 0x10;

// The iNES image of the scene.
std::vector<uint8_t> buildSceneRom(const sceneVariant& variant);
// The NROM scene with CHR RAM and nothing more.
inline std::vector<uint8_t> buildSceneRom(sceneWait wait) {
    sceneVariant variant;
    variant.wait = wait;
    return buildSceneRom(variant);
}

// The variants mirvo-scene writes, by name: polling, timed (NROM with CHR RAM), pads
// (timed with the pads and the sound, on CNROM), timed-cnrom, polling-mmc1, timed-mmc1;
// then polling-cnrom, and the CHR-RAM boards' polling-uxrom, timed-uxrom,
// polling-mmc1-chrram and timed-mmc1-chrram.
struct namedScene {
    const char* name;
    sceneVariant variant;
};
extern const std::vector<namedScene> namedScenes;
// The variant of that name; false when there is none.
bool findScene(const std::string& name, sceneVariant& variant);
