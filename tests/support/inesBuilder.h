#pragma once
// A fixture that owns the core's cartridge and memory for one test, and a test's own
// folder; the images themselves are in inesImage.h.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/cartridge.h"
#include "core/coreLinks.h"
#include "core/globals.h"
#include "core/sysMemory.h"
#include "tests/support/inesImage.h"

// A fresh folder per test (tests run as parallel processes), removed at the end.
class tempFolder {
public:
    tempFolder() {
        static int counter = 0;
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "mirvo";
        for (char& c : name)
            if (c == '/') c = '_';
        path = (std::filesystem::temp_directory_path() /
                ("mirvo-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~tempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    tempFolder(const tempFolder&) = delete;
    tempFolder& operator=(const tempFolder&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// Creates gSysMemory (zero-filled) and gCartridge for one test and tears them
// down afterwards, unloading the game (which frees the mapper) first. gLinks is
// reset on both ends so no test leaks hooks into the next.
class coreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        gLinks = coreLinks();
        gSysMemory = new sysMemory();
        std::memset(gSysMemory, 0, sizeof(sysMemory));
        gCartridge = new cartridge();
    }
    void TearDown() override {
        if (gCartridge) gCartridge->unload();
        delete gCartridge;
        gCartridge = nullptr;
        gMapper = nullptr;
        delete gSysMemory;
        gSysMemory = nullptr;
        gLinks = coreLinks();
    }

    // Writes the image to a file of the test's folder and loads it; true when it loaded.
    bool loadImage(const inesBuilder& image, const std::string& name = "game.nes") {
        return loadBytes(image.bytes(), name);
    }
    bool loadBytes(const std::vector<uint8_t>& data, const std::string& name = "game.nes") {
        std::string path = folder.file(name);
        writeFileBytes(path, data);
        gCartridge->loadRom(path);
        return gCartridge->loaded;
    }

    tempFolder folder;
};
