/*
 * Sets up a game for the pack targets: a video object shared by every packGame, and an iNES image
 * per CHR choice in the scratch folder, loaded into the scope's cartridge with fresh links. The
 * destructor clears the shared video's pack after each input.
 */
#include "tests/fuzz/packGame.h"

#include <filesystem>

#include "core/globals.h"
#include "tests/fuzz/fuzzTargets.h"
#include "tests/support/inesImage.h"

namespace {

video& sharedVideo() {
    static video* shared = new video();  // lives to the end of the process, as the program's does
    return *shared;
}

std::string romOf(bool chrRam) {
    const std::string folder = fuzzScratchFile(chrRam ? "chrram" : "chrrom");
    const std::string path = folder + "/game.nes";
    // The image is written only when missing, so later inputs reuse it.
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(folder);
        writeFileBytes(path, inesBuilder(1, chrRam ? 0 : 1).bytes());
    }
    return path;
}

}  // namespace

packGame::packGame(bool chrRam) : picture(sharedVideo()) {
    gLinks = coreLinks();
    gLinks.programFolder = fuzzScratchFile("program");
    scope.cart.loadRom(romOf(chrRam));
    picture.tileIdCount = tileIdCountOf(scope.cart);
    picture.packPixelLimit = fuzzPackPixels;
    picture.packEditorRefresh = nullptr;
}

packGame::~packGame() { picture.clearPack(); }
