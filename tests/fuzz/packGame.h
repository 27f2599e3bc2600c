#pragma once
// A game for the pack harnesses: a ROM of one CHR kind in the scratch folder, loaded
// into a cartridge of the input's own with the core's globals kept aside, the program
// folder in the scratch folder too, and the process's one video object (it holds the
// atlases), with no window.

#include <string>

#include "core/coreScope.h"
#include "video/video.h"

class packGame {
public:
    explicit packGame(bool chrRam);
    ~packGame();
    packGame(const packGame&) = delete;
    packGame& operator=(const packGame&) = delete;

    std::string packFolder() const { return scope.cart.getPackFolder(); }
    std::string editFolder() const { return scope.cart.getEditFolder(); }

    video& picture;

private:
    coreScope scope;
};

// The pixels a harness's pack may hold: small images only, so each input stays quick.
constexpr uint64_t fuzzPackPixels = 1u << 16;
