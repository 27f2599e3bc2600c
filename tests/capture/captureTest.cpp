/*
 * Tests how video turns its window into image files: full-size single captures, continuous
 * captures resampled to 256x240, screen images recorded for the editor, and the queue of bitmaps
 * awaiting conversion to PNG. Each test draws a known pattern with patternWindow and lends that
 * window to the video object through show. It then triggers captures and decodes the PNGs,
 * comparing them pixel by pixel with patternColour. PNGs exist only after finishConversions or
 * after the video object is destroyed, so files are checked only after one of the two.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/coreLinks.h"
#include "tests/support/inesBuilder.h"
#include "video/video.h"

namespace {

namespace fs = std::filesystem;

// The colour the test pattern gives the pixel in column x of row y (counted from the top).
uint32_t patternColour(int x, int y) {
    // Red holds the low byte of x and green the low byte of y. Blue packs the higher bits of both
    // together with (x + y) mod 16, so every pixel below 1024 in both directions gets its own
    // colour. For example, (301, 200) gives r 0x2D, g 0xC8 and b 1<<6 | 0<<4 | 5 = 0x45.
    uint32_t r = x & 0xFF, g = y & 0xFF, b = ((x >> 8) << 6 | (y >> 8) << 4 | ((x + y) & 15)) & 0xFF;
    return r << 16 | g << 8 | b;
}

// Right of the test run's 1280-pixel-wide screen, so the window covers no other test's
// window; its back buffer is what is read, never the screen.
constexpr int offScreen = 1400;

// A shown GL window of the test's own whose back buffer holds the test pattern.
class patternWindow {
public:
    patternWindow(int width, int height) : w(width), h(height) {
        window = SDL_CreateWindow("capture test", offScreen, 0, w, h,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (window) context = SDL_GL_CreateContext(window);
        // Without a context nothing is drawn and ok() returns false, which the tests assert on
        // before using the window.
        if (!context) return;
        SDL_GL_MakeCurrent(window, context);
        std::vector<uint8_t> rows(size_t(w) * size_t(h) * 3);
        // glDrawPixels starts at raster position (-1, -1), the bottom-left corner, and fills
        // upward. Buffer row i therefore holds pattern row h-1-i, so the window shows pattern row
        // 0 at the top.
        for (int i = 0; i < h; ++i)  // bottom row first
            for (int x = 0; x < w; ++x) {
                uint32_t c = patternColour(x, h - 1 - i);
                uint8_t* p = &rows[(size_t(i) * size_t(w) + size_t(x)) * 3];
                p[0] = uint8_t(c >> 16);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c);
            }
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The rows are packed at 3 bytes a pixel with no padding. Under the default alignment of
        // 4, a width such as 301 would shear the drawn image.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glRasterPos2i(-1, -1);
        glDrawPixels(w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        // glFinish ensures the pattern is in the back buffer before any capture reads it; the
        // buffer is never swapped.
        glFinish();
    }
    ~patternWindow() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
    bool ok() const { return context != nullptr; }

    int w, h;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// A decoded PNG as 0xRRGGBB words, top row first; empty when it does not decode.
struct decodedImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

decodedImage decode(const std::string& path) {
    decodedImage image;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return image;
    // RGBA32 stores the bytes as R, G, B, A in memory whatever the PNG's own format, so bytes 0 to
    // 2 of each pixel build the 0xRRGGBB word.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    image.width = rgba->w;
    image.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        // Each row is found by its pitch, which can be larger than 4 × width.
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        for (int x = 0; x < rgba->w; ++x)
            image.pixels.push_back(uint32_t(row[4 * x]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x + 2]);
    }
    SDL_FreeSurface(rgba);
    return image;
}

std::vector<std::string> filesEndingIn(const std::string& folder, const std::string& ending) {
    std::vector<std::string> found;
    std::error_code ec;
    // A folder that does not exist sets the error code and yields an empty list instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

class capture : public coreFixture {
protected:
    // SDL video starts once for the whole suite. Without a display, every test is skipped in SetUp
    // rather than failing.
    static void SetUpTestSuite() { videoReady = SDL_Init(SDL_INIT_VIDEO) == 0; }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        if (!videoReady) GTEST_SKIP() << "no display for a GL window: " << SDL_GetError();
        coreFixture::SetUp();
        gLinks.programFolder = folder.path;
        v = std::make_unique<video>();
        v->customWidth = 999;  // the drawable's size counts, not the setting
        v->customHeight = 999;
    }
    void TearDown() override {
        v.reset();
        coreFixture::TearDown();
    }
    std::string screenFolder() const { return folder.path + "/screen"; }
    // The window stands in for the game window of a session.
    void show(const patternWindow& window) {
        // The video object only borrows the window. patternWindow still destroys it when it goes
        // out of scope.
        v->window = window.window;
        v->windowOpen = true;
    }

    // Each output pixel of a resampled capture is the window pixel its maps name.
    void expectResampled(const decodedImage& image, int w, int h) {
        ASSERT_EQ(image.width, 256);
        ASSERT_EQ(image.height, 240);
        int wrong = 0;
        for (int t = 0; t < 240; ++t)
            for (int c = 0; c < 256; ++c) {
                // Output row t, counted from the top, samples window row (239 − t)·h/240 counted
                // from the bottom; column c samples column c·w/256. For 300x200, t = 0 gives
                // fromBottom 199, which is window row 0 from the top, and c = 255 gives column
                // 298.
                int fromBottom = (239 - t) * h / 240;
                if (image.at(c, t) != patternColour(c * w / 256, h - 1 - fromBottom)) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }

    static bool videoReady;
    std::unique_ptr<video> v;
};
bool capture::videoReady = false;

TEST_F(capture, aSingleCaptureIsTheWindowUprightAndUnshearedAtItsOwnSize) {
    patternWindow window(301, 200);  // 3 x 301 bytes is no multiple of 4
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    show(window);
    v->singleCaptureRequest = true;
    v->runFrameTriggers();
    EXPECT_FALSE(v->singleCaptureRequest);
    v.reset();  // waits for the converter

    std::vector<std::string> pngs = filesEndingIn(screenFolder(), ".png");
    ASSERT_EQ(pngs.size(), 1u);
    EXPECT_TRUE(filesEndingIn(screenFolder(), ".bmp").empty());
    EXPECT_EQ(fs::path(pngs[0]).filename().string().size(), 14u + 14u + 4u);
    decodedImage image = decode(pngs[0]);
    ASSERT_EQ(image.width, 301);
    ASSERT_EQ(image.height, 200);
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 301; ++x)
            if (image.at(x, y) != patternColour(x, y)) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(capture, continuousCaptureTakesEveryNthFrameAt256x240) {
    for (auto [w, h] : {std::pair<int, int>{512, 480}, {300, 200}}) {
        SCOPED_TRACE(::testing::Message() << w << "x" << h);
        // Each size starts without a screen folder, so the check that nothing is written before
        // the third trigger is meaningful.
        fs::remove_all(screenFolder());
        patternWindow window(w, h);
        ASSERT_TRUE(window.ok()) << SDL_GetError();
        show(window);
        v->continuousCapture = true;
        v->continuousFrameCount = 0;
        v->captureRate = 3;
        v->singleCaptureRequest = true;  // no full-size capture while continuous capture runs
        // With captureRate 3, the first two triggers write nothing and leave the single request
        // pending. The third takes the continuous capture, clears the request and wraps
        // continuousFrameCount to 0.
        v->runFrameTriggers();
        v->runFrameTriggers();
        EXPECT_TRUE(v->singleCaptureRequest);
        EXPECT_FALSE(fs::exists(screenFolder()));
        v->runFrameTriggers();
        EXPECT_FALSE(v->singleCaptureRequest);
        EXPECT_EQ(v->continuousFrameCount, 0);
        v->finishConversions();
        std::vector<std::string> pngs = filesEndingIn(screenFolder(), ".png");
        ASSERT_EQ(pngs.size(), 1u);
        expectResampled(decode(pngs[0]), w, h);
    }
}

TEST_F(capture, everyQueuedCaptureBecomesAPngBeforeVideoIsGone) {
    patternWindow window(64, 48);
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    show(window);
    fs::create_directory(screenFolder());
    const int shots = 40;
    // Odd i asks for a 256x240 capture and even i for the window's own 64x48, so both kinds sit in
    // one queue.
    for (int i = 0; i < shots; ++i) v->saveScreenImage(screenFolder() + "/shot" + std::to_string(i) + ".png", i % 2);
    v.reset();

    EXPECT_TRUE(filesEndingIn(screenFolder(), ".bmp").empty());
    EXPECT_TRUE(filesEndingIn(screenFolder(), ".tmp").empty());
    EXPECT_EQ(filesEndingIn(screenFolder(), ".png").size(), size_t(shots));
    for (int i = 0; i < shots; ++i) {
        decodedImage image = decode(screenFolder() + "/shot" + std::to_string(i) + ".png");
        EXPECT_EQ(image.width, i % 2 ? 256 : 64) << i;
        EXPECT_EQ(image.height, i % 2 ? 240 : 48) << i;
        // (63, 47) is the bottom-right pixel, so a match shows the full-size capture was not
        // flipped.
        if (i == 0 && image.width == 64) {
            EXPECT_EQ(image.at(63, 47), patternColour(63, 47));
        }
    }
}

TEST_F(capture, twoCapturesOfOnePausedFrameKeepTheirOwnBitmaps) {
    patternWindow window(64, 48);
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    show(window);
    v->converterRunning = true;  // as if a converter were busy: both stay queued
    v->captureScreen(false);
    v->captureScreen(false);
    ASSERT_EQ(v->pendingConversions.size(), 2u);
    const video::pendingConversion first = v->pendingConversions[0], second = v->pendingConversions[1];
    EXPECT_EQ(first.imagePath, second.imagePath);  // same second, same frame
    // Distinct bitmap paths keep the second capture from overwriting the first while both wait for
    // conversion.
    EXPECT_NE(first.bitmapPath, second.bitmapPath);
    EXPECT_TRUE(fs::exists(first.bitmapPath));
    EXPECT_TRUE(fs::exists(second.bitmapPath));

    v->finishConversions();
    EXPECT_TRUE(v->pendingConversions.empty());
    EXPECT_TRUE(filesEndingIn(screenFolder(), ".bmp").empty());
    EXPECT_EQ(decode(first.imagePath).width, 64);
}

TEST_F(capture, aRecordedScreenGetsItsImageAt256x240) {
    ASSERT_TRUE(loadImage(inesBuilder(1, 1)));
    v->tileIdCount = tileIdCountOf(*gCartridge);
    v->loadEditorData();
    patternWindow window(512, 480);
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    show(window);
    screenTile tile;
    tile.tileId = 3;
    v->frameNewTiles = {tile};
    v->frameAllTiles = {tile};
    // recordMode 0 with one new tile in the frame makes the trigger record one screen. Its image
    // goes under edit/game as a 256x240 PNG named after the screen.
    v->recordMode = 0;
    v->runFrameTriggers();
    ASSERT_EQ(v->screenNames.size(), 1u);
    v->finishConversions();
    const std::string edit = folder.path + "/edit/game/";
    EXPECT_TRUE(filesEndingIn(edit, ".bmp").empty());
    expectResampled(decode(edit + v->screenNames[0] + ".png"), 512, 480);
}

TEST_F(capture, withoutAGameWindowNothingHappens) {
    patternWindow window(64, 48);  // current, but no session opened it
    ASSERT_TRUE(window.ok()) << SDL_GetError();
    v->singleCaptureRequest = true;
    // No window was set through show, so the request is dropped, nothing is queued and no
    // converter thread starts.
    v->runFrameTriggers();
    EXPECT_FALSE(v->singleCaptureRequest);
    v->saveScreenImage(folder.path + "/shot.png", true);
    EXPECT_TRUE(v->pendingConversions.empty());
    EXPECT_FALSE(v->converter.joinable());
    EXPECT_FALSE(fs::exists(screenFolder()));
    EXPECT_TRUE(filesEndingIn(folder.path, ".bmp").empty());
}

}  // namespace
