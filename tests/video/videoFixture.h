#pragma once
// A video object on the PPU test bench's cartridge, with a program folder of its own
// (the shaders copied in, the log written there) and SDL's video started, so that
// beginSession opens a real window under the test run's X server.

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/config.h"
#include "tests/core/ppuTestBench.h"
#include "video/video.h"

class videoFixture : public ppuFixture {
protected:
    void SetUp() override {
        ppuFixture::SetUp();
        std::filesystem::copy(MIRVO_SHADERS, folder.file("shader"));
        gConfig = new config(folder.path);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        v = std::make_unique<video>();
        gVideo = v.get();
        v->screenSizeMode = 0;
    }
    void TearDown() override {
        v->endSession();
        gVideo = nullptr;
        v.reset();
        // SDL stays initialised: quitting it closes the display, which unloads the GL
        // driver, and the leak report could then no longer name the driver's leaks.
        delete gConfig;
        gConfig = nullptr;
        ppuFixture::TearDown();
    }

    // The log of the run, one entry per line.
    std::vector<std::string> logLines() const {
        const std::vector<uint8_t> bytes = readFileBytes(gConfig->logFile);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Opens the window and fails the test when it does not open.
    void openSession() {
        v->beginSession();
        ASSERT_TRUE(v->windowOpen) << "no OpenGL 3.3 window; log: " << joinedLog();
    }

    std::string joinedLog() const {
        std::string all;
        for (const std::string& line : logLines()) all += line + " | ";
        return all;
    }

    // The frame as drawn now, at the window's size.
    std::vector<uint32_t> readBack(int expectedWidth = 256, int expectedHeight = 240) {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        v->readFrame(pixels, width, height);
        EXPECT_EQ(width, expectedWidth);
        EXPECT_EQ(height, expectedHeight);
        return pixels;
    }

    std::unique_ptr<video> v;
};
