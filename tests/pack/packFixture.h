#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/inesBuilder.h"
#include "video/video.h"

// A loaded cartridge and a video object (on the heap: it holds the atlases) for one test.
class packFixture : public coreFixture {
protected:
    void SetUp() override {
        coreFixture::SetUp();
        v = std::make_unique<video>();
    }
    void TearDown() override {
        v.reset();
        coreFixture::TearDown();
    }

    // Loads a game as a game start does: the ROM, then the tile-id count.
    bool loadGame(uint8_t prgBanks, uint8_t chrBanks, const std::string& name = "game.nes") {
        bool ok = loadImage(inesBuilder(prgBanks, chrBanks), name);
        v->tileIdCount = tileIdCountOf(*gCartridge);
        return ok;
    }

    // A file of the pack folder of "game.nes", which is created.
    std::string packFile(const std::string& name) {
        std::filesystem::create_directories(folder.file("game"));
        return folder.file("game/" + name);
    }

    std::unique_ptr<video> v;
};

inline void writeText(const std::string& path, const std::string& text) {
    writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}
