#pragma once
#include <cstdint>
#include <vector>

// A benchmark scene built from code: an NROM cartridge with CHR RAM whose picture has
// a status bar over a scrolling playfield, split by sprite 0, with 63 more sprites
// moving across it. The two variants draw the same frames and differ only in how the
// program finds the split and the frame's end.
enum class sceneWait {
    // As most games with a status bar do: polls $2002 for sprite 0's flag to clear,
    // then for the hit, then for vblank.
    polling,
    // NMI-driven; a counted delay loop in the NMI handler reaches the split line.
    timed,
};

// The iNES image of the scene.
std::vector<uint8_t> buildSceneRom(sceneWait wait);
