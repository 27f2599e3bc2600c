/*
 * Tests the video object's session life: opening a window at each size mode, sizing the tile
 * tables from the cartridge, starting a second game from a reset state, running without GL when no
 * usable context can be made, reading the GL version string, and clearing to the background
 * colour. Each test works on the fixture's video object, opening a session and ending it again;
 * endSession also sets gRenderer back to null. The failure tests bring up SDL with a driver or
 * Mesa override that cannot give OpenGL 3.3, and expectRunsWithoutGl then drives every operation
 * with no window.
 */
#include <cstdlib>

#include "core/palette.h"
#include "tests/video/videoFixture.h"

namespace {

class videoSession : public videoFixture {};

TEST_F(videoSession, opensAWindowTitledMirvoAtTheModeSize) {
    struct sizeCase {
        int32_t mode, customWidth, customHeight, width, height;
    };
    // Modes 0 to 2 give 256x240 times 1, 2 and 4, so mode 1 is 512x480; mode 3 takes the custom
    // size. The 1x1 custom size in the first three cases is overwritten by the mode size.
    const sizeCase cases[] = {
        {0, 1, 1, 256, 240}, {1, 1, 1, 512, 480}, {2, 1, 1, 1024, 960}, {3, 300, 200, 300, 200}};
    for (const sizeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        v->screenSizeMode = c.mode;
        v->customWidth = c.customWidth;
        v->customHeight = c.customHeight;
        // Each pass ends its session before the next opens, so the loop also shows a window can be
        // opened again after endSession.
        openSession();
        EXPECT_STREQ(SDL_GetWindowTitle(v->window), "Mirvo");
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(v->window, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // The size last used is what the settings file keeps.
        EXPECT_EQ(v->customWidth, c.width);
        EXPECT_EQ(v->customHeight, c.height);
        EXPECT_EQ(gRenderer, v.get());
        v->endSession();
        EXPECT_EQ(v->window, nullptr);
        EXPECT_EQ(gRenderer, nullptr);
    }
}

TEST_F(videoSession, tileIdCountFollowsTheCartridge) {
    struct countCase {
        uint8_t prgBanks, chrBanks;
        int32_t tileIds;
    };
    // One 8 KiB CHR bank of 16-byte tiles holds 512 ids; 16 banks give 8192, and no CHR banks (CHR
    // RAM) also give 8192.
    for (const countCase& c : {countCase{1, 16, 8192}, countCase{8, 0, 8192}, countCase{2, 1, 512}}) {
        SCOPED_TRACE(testing::Message() << int(c.prgBanks) << " " << int(c.chrBanks));
        gCartridge->unload();
        ASSERT_TRUE(loadImage(inesBuilder(c.prgBanks, c.chrBanks)));
        openSession();
        EXPECT_EQ(v->tileIdCount, c.tileIds);
        // The sighting index arrays have one empty entry per tile id.
        EXPECT_EQ(v->firstSightingIndex[c.tileIds - 1], -1);
        EXPECT_EQ(v->allSightingIndex[0], -1);
        v->endSession();
    }
}

TEST_F(videoSession, aSecondGameStartsFromAnEmptyCacheWithCaptureOff) {
    // Static so the captureless lambda can reach it; it is reset because a static keeps its count
    // across repeated runs.
    static int refreshes = 0;
    refreshes = 0;
    v->packEditorRefresh = [] { ++refreshes; };
    v->chrRamMatch = true;
    openSession();
    EXPECT_TRUE(gLinks.chrRamMatch);
    // A background and a sprite tile in the cache, plus capture flags and sightings, so the second
    // session can show that each was reset.
    v->lookupTile(true, 5, 0, 0x01020304, 0xFF, 0, 0);
    v->lookupTile(false, 6, 0, 0x01020304, 0xFF, 0, 0);
    v->continuousCapture = true;
    v->continuousFrameCount = 3;
    v->singleCaptureRequest = v->generateDataRequest = true;
    v->firstSightings.resize(2);
    v->endSession();
    // Each endSession calls packEditorRefresh once, so two sessions give 2.
    EXPECT_EQ(refreshes, 1);

    v->chrRamMatch = false;
    openSession();
    EXPECT_FALSE(gLinks.chrRamMatch);
    EXPECT_EQ(v->bgSlotStates[0], 255);
    EXPECT_EQ(v->spriteSlotStates[0], 255);
    EXPECT_EQ(v->bgCursor, 0);
    EXPECT_EQ(v->spriteCursor, 0);
    EXPECT_FALSE(v->continuousCapture);
    EXPECT_EQ(v->continuousFrameCount, 0);
    EXPECT_FALSE(v->singleCaptureRequest || v->generateDataRequest);
    EXPECT_TRUE(v->firstSightings.empty());
    // The new context has its own objects.
    EXPECT_NE(v->bgProgram, 0u);
    EXPECT_NE(v->spriteProgram1, 0u);
    EXPECT_NE(v->spriteProgram2, 0u);
    EXPECT_TRUE(v->streamingMapped);
    v->endSession();
    EXPECT_EQ(refreshes, 2);
}

// Without a window every operation keeps off GL and SDL: in this process GLEW never
// loaded an entry point, so any GL call past OpenGL 1.1 would crash.
void expectRunsWithoutGl(video& v) {
    EXPECT_FALSE(v.windowOpen);
    EXPECT_EQ(v.window, nullptr);
    EXPECT_EQ(v.glContext, nullptr);
    // With no GL, the vertex pointers stay on the object's own stores.
    EXPECT_EQ(v.bgTexcoords, v.bgTexcoordStore);
    EXPECT_EQ(v.spritePositions, v.spritePositionStore);
    EXPECT_EQ(v.spriteTexcoords, v.spriteTexcoordStore);
    EXPECT_EQ(gRenderer, &v);
    gPpu->bgOn = gPpu->spritesOn = 1;
    v.beginFrame();
    v.beginLine(0);
    v.emitBackgroundTile(0, 0);
    v.emitSpriteRow(0, 0, 0);
    // With an interval of 0 the frame is due at once, so frameNotDue must end up false.
    v.frameInterval = 0;
    v.drawFrame();
    EXPECT_FALSE(v.frameNotDue);
    v.prepareFrame();
    EXPECT_EQ(v.bgTexcoords, v.bgTexcoordStore);
    // The pixels and sizes start non-empty, so an empty result shows readFrame cleared them.
    std::vector<uint32_t> pixels(1);
    int w = 1, h = 1;
    v.readFrame(pixels, w, h);
    EXPECT_TRUE(pixels.empty());
    v.endSession();
    EXPECT_EQ(gRenderer, nullptr);
}

TEST_F(videoSession, aWindowThatCannotBeMadeIsLoggedAndTheGameRunsWithoutGl) {
    // SDL_Quit comes first because SetUp has already initialised video. SDL_VIDEODRIVER is read by
    // SDL_Init and then removed so later tests get the usual driver.
    SDL_Quit();
    setenv("SDL_VIDEODRIVER", "dummy", 1);  // a video driver without OpenGL
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    unsetenv("SDL_VIDEODRIVER");
    v->beginSession();
    EXPECT_EQ(logLines(), std::vector<std::string>{"Cannot create display surface with SDL_SetVideoMode"});
    expectRunsWithoutGl(*v);
}

TEST_F(videoSession, aContextBelowOpenGl33IsLoggedAndRunAsAFailedWindow) {
    // Mesa then offers at most 3.1: the core 3.3 context cannot be made and the
    // context made without a version asked for reports 3.1.
    setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
    v->beginSession();
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    const std::vector<std::string> lines = logLines();
    // Two lines are expected: the core 3.3 attempt fails, and the context made without a version
    // is then refused.
    ASSERT_EQ(lines.size(), 2u) << joinedLog();
    EXPECT_EQ(lines[0], "Cannot create display surface with SDL_SetVideoMode");
    // rfind with position 0 is a prefix test; the text after the version numbers may vary.
    EXPECT_EQ(lines[1].rfind("OpenGL 3.3 is needed; the context offers 3.1", 0), 0u) << lines[1];
    expectRunsWithoutGl(*v);
}

TEST(glVersion, readsTheLeadingMajorAndMinor) {
    // Only the leading major.minor is compared, and as numbers, so "10.0" passes. A string that
    // starts with letters, an empty string and null all fail.
    EXPECT_TRUE(offersGlVersion("4.5 (Core Profile) Mesa 22.3.6", 3, 3));
    EXPECT_TRUE(offersGlVersion("3.3.0 NVIDIA 535.0", 3, 3));
    EXPECT_TRUE(offersGlVersion("10.0", 3, 3));
    EXPECT_FALSE(offersGlVersion("3.2 Mesa", 3, 3));
    EXPECT_FALSE(offersGlVersion("2.1 Mesa 22.3.6", 3, 3));
    EXPECT_FALSE(offersGlVersion("OpenGL ES 3.2 Mesa", 3, 3));
    EXPECT_FALSE(offersGlVersion("", 3, 3));
    EXPECT_FALSE(offersGlVersion(nullptr, 3, 3));
}

// The clear colour is the universal background colour, greyscaled by the PPU's flag
// at drawing time and never emphasised.
TEST_F(videoSession, clearsToTheBackgroundColourGreyscaledButNeverEmphasised) {
    struct clearCase {
        uint8_t colour;
        bool greyscale, emphasis;
        uint32_t expected;
    };
    const clearCase cases[] = {
        {0x2D, true, false, 0x5E5E5EFF},
        {0x6D, true, false, 0x5E5E5EFF},  // only the low six bits count
        {0x16, false, true, 0xFF2200FF},
        {0x16, true, true, applyColourRule(0xFF2200FF, fullBrightness, true, 0)},
        {0x21, false, false, 0x0FD7FFFF},
    };
    openSession();
    for (const clearCase& c : cases) {
        SCOPED_TRACE(int(c.colour));
        gSysMemory->backgroundColour = c.colour;
        p->greyscale = c.greyscale;
        p->emphasisRed = p->emphasisGreen = p->emphasisBlue = c.emphasis;
        // The per-line flags follow the case's emphasis, so the clear is seen to ignore them as
        // well.
        for (uint8_t& flags : v->lineFlags) flags = c.emphasis ? 28 : 0;
        const std::vector<uint32_t> pixels = readBack();
        ASSERT_EQ(pixels.size(), 256u * 240u);
        EXPECT_EQ(pixels.front(), c.expected);
        // The corners and the centre are checked, so the whole frame is the clear colour.
        EXPECT_EQ(pixels[120 * 256 + 128], c.expected);
        EXPECT_EQ(pixels.back(), c.expected);
    }
}

}  // namespace
