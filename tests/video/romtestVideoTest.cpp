// mirvo-romtest's --video gl: the run drawn through the game window.

#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/config.h"
#include "tests/support/inesBuilder.h"
#include "tests/support/testRoms.h"
#include "tools/romtest/glPicture.h"
#include "tools/romtest/pngFile.h"

namespace {

// The window reads the shaders from the program folder: here the test's own.
class romtestVideo : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(MIRVO_SHADERS, folder.file("shader"));
        gConfig = new config(folder.path);
        // SDL's video stays up for the whole test, so the GL driver stays loaded.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override {
        delete gConfig;
        gConfig = nullptr;
    }
    tempFolder folder;
};

TEST_F(romtestVideo, theWindowsPictureIsTheSoftwarePictureAtTheChosenSize) {
    const std::string path = testRomPath("homebrew/thwaite/thwaite.nes");
    REQUIRE_TEST_ROM(path);
    romOptions options;
    options.romPath = path;
    options.frames = 60;  // the licence screen
    options.keepPicture = true;
    const romRun software = runRom(options);
    options.glVideo = true;
    const romRun window = runRom(options, makeGlPicture);
    ASSERT_EQ(window.error, "");
    EXPECT_EQ(window.frames, 60u);
    EXPECT_EQ(window.pictureWidth, 256);
    EXPECT_EQ(window.pictureHeight, 240);
    EXPECT_EQ(window.picture, software.picture);

    const std::string png = folder.file("frame.png");
    const char* argv[] = {"mirvo-romtest", "--video", "gl", "--size", "512x480", "--frames", "5",
                          "--png", png.c_str(), path.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(romTestMain(10, argv, out, err, makeGlPicture), 2) << err.str();
    EXPECT_EQ(out.str(), "frames=5\n");
    const std::vector<uint8_t> file = readFileBytes(png);
    ASSERT_GE(file.size(), 24u);
    // IHDR: width and height, big-endian, from byte 16.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 16, file.begin() + 24),
              (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 1, 0xE0}));
}

}  // namespace
