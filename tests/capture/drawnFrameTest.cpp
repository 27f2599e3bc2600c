// Captures of frames the renderer drew in a real game session.

#include <SDL_image.h>

#include <filesystem>

#include "core/bus.h"
#include "tests/video/videoFixture.h"

namespace {

namespace fs = std::filesystem;

class drawnFrame : public videoFixture {
protected:
    // A CHR-ROM game (its tiles are recorded by tile number) showing a background of
    // its tagged tiles in four palettes from the next frame on.
    void SetUp() override {
        videoFixture::SetUp();
        gCartridge->unload();
        ASSERT_TRUE(loadImage(inesBuilder(1, 1)));
        const uint8_t palettes[16] = {0x21, 0x16, 0x2A, 0x12, 0x21, 0x05, 0x38, 0x1C,
                                      0x21, 0x30, 0x00, 0x2D, 0x21, 0x07, 0x17, 0x27};
        for (int i = 0; i < 16; ++i) ppuBusWrite(static_cast<uint16_t>(0x3F00 + i), palettes[i]);
        for (int row = 0; row < 30; ++row)
            for (int c = 0; c < 32; ++c)
                ppuBusWrite(static_cast<uint16_t>(0x2000 + row * 32 + c), static_cast<uint8_t>(64 * ((row + c) % 4)));
        for (int i = 0; i < 64; ++i) ppuBusWrite(static_cast<uint16_t>(0x23C0 + i), static_cast<uint8_t>(i * 37));
        clearOam();
        v->frameInterval = 0;  // every frame is due at once
    }
    void renderFrame() {
        p->writeRegister(1, 0x0A);
        stepTo(0, 0);
        stepTo(240, 0);
    }
    // The game window moves off the screen, where it covers no other test's window; its
    // back buffer is what is read.
    void openOffScreen() {
        openSession();
        if (v->window) SDL_SetWindowPosition(v->window, 1400, 0);
    }
    std::vector<std::string> screenshots() const {
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder.file("screen"), ec))
            found.push_back(entry.path().string());
        return found;
    }
};

TEST_F(drawnFrame, aSingleCaptureDecodesToTheWindowsPixels) {
    v->screenSizeMode = 3;
    v->customWidth = 301;
    v->customHeight = 200;
    v->recordMode = 2;
    openOffScreen();
    renderFrame();
    v->singleCaptureRequest = true;
    v->drawFrame();
    const std::vector<uint32_t> shown = readBack(301, 200);
    v->finishConversions();

    const std::vector<std::string> files = screenshots();
    ASSERT_EQ(files.size(), 1u);
    SDL_Surface* loaded = IMG_Load(files[0].c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(rgba->w, 301);
    ASSERT_EQ(rgba->h, 200);
    int wrong = 0, colours = 0;
    uint32_t first = shown[0];
    for (int y = 0; y < 200; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < 301; ++x) {
            const uint32_t pixel = uint32_t(row[4 * x]) << 24 | uint32_t(row[4 * x + 1]) << 16 |
                                   uint32_t(row[4 * x + 2]) << 8 | 0xFF;
            const uint32_t want = shown[static_cast<size_t>(y) * 301 + x] | 0xFF;
            if (pixel != want) ++wrong;
            if (want != first) ++colours;
        }
    }
    SDL_FreeSurface(rgba);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(colours, 1000) << "the scene was not drawn";
}

TEST_F(drawnFrame, aPausedFrameDrawnAgainIsCapturedAndRecordedOnce) {
    v->recordMode = 0;
    openOffScreen();
    p->frameCounter = 30;  // past the first frames, which record nothing
    renderFrame();
    ASSERT_FALSE(v->frameNewTiles.empty());
    v->continuousCapture = true;
    v->captureRate = 1;
    for (int redraw = 0; redraw < 3; ++redraw) v->drawFrame();  // paused: no prepareFrame between
    EXPECT_EQ(v->captureCount, 2u);  // one screenshot, one screen image
    EXPECT_EQ(v->screenNames.size(), 1u);

    v->prepareFrame();
    renderFrame();
    v->drawFrame();
    EXPECT_EQ(v->captureCount, 3u);
    EXPECT_EQ(v->screenNames.size(), 1u);  // nothing new to record
    v->finishConversions();
    EXPECT_TRUE(fs::exists(folder.file("edit/game/" + v->screenNames[0] + ".png")));
}

}  // namespace
