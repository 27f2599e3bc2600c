// The game window's picture against the software picture: one run of the PPU feeds
// both through a renderer that forwards every call, and the read-back at 256x240
// equals the composed frame, at 512x480 the composed frame doubled. No tolerance:
// both follow the colour rule.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/cartridge.h"
#include "core/emulation.h"
#include "core/input.h"
#include "bench/sceneRom.h"
#include "core/softwarePicture.h"
#include "tests/support/testRoms.h"
#include "tests/video/videoFixture.h"

namespace {

class teeRenderer : public renderer {
public:
    teeRenderer(renderer& first, renderer& second) : a(first), b(second) {}
    void beginFrame() override {
        a.beginFrame();
        b.beginFrame();
    }
    void beginLine(uint16_t line) override {
        a.beginLine(line);
        b.beginLine(line);
    }
    void emitBackgroundTile(uint16_t line, uint8_t column) override {
        a.emitBackgroundTile(line, column);
        b.emitBackgroundTile(line, column);
    }
    void emitSpriteRow(uint16_t line, uint16_t dot, uint8_t slot) override {
        a.emitSpriteRow(line, dot, slot);
        b.emitSpriteRow(line, dot, slot);
    }

private:
    renderer& a;
    renderer& b;
};

class pictureMatch : public videoFixture {
protected:
    void openAt(int scale) {
        windowScale = scale;
        v->screenSizeMode = scale - 1;
        v->frameInterval = 0;
        v->recordMode = 2;
        openSession();
        gRenderer = nullptr;
        tee = std::make_unique<teeRenderer>(*v, software);
    }
    // Draws the frame the tee saw and compares it with the software picture's.
    void expectSamePicture(const std::string& where) {
        v->drawFrame();
        const std::vector<uint32_t> got = readBack(256 * windowScale, 240 * windowScale);
        v->prepareFrame();
        std::vector<uint32_t> expected(256 * 240);
        software.compose(expected.data());
        ASSERT_EQ(got.size(), expected.size() * windowScale * windowScale);
        int wrong = 0;
        for (int y = 0; y < 240 * windowScale; ++y)
            for (int x = 0; x < 256 * windowScale; ++x) {
                const uint32_t want = expected[(y / windowScale) * 256 + x / windowScale];
                const uint32_t have = got[static_cast<size_t>(y) * 256 * windowScale + x];
                if (have != want && ++wrong <= 5)
                    ADD_FAILURE() << where << ": pixel " << x << "," << y << std::hex << " is " << have
                                  << " instead of " << want;
            }
        EXPECT_EQ(wrong, 0) << where;
    }

    int windowScale = 1;
    softwarePicture software;
    std::unique_ptr<teeRenderer> tee;
};

struct buttonPress {
    uint32_t frame;  // held from this frame end for eight frames
    int button;      // 0 A, 3 Start
};

struct romCase {
    const char* name;
    const char* path;
    std::vector<uint32_t> frames;  // frame ends to compare at
    std::vector<buttonPress> presses;
};

const romCase romCases[] = {
    // The title with its sprite arrow, a dialogue over the town, then missiles falling.
    {"thwaite", "homebrew/thwaite/thwaite.nes", {240, 600, 1200, 1201},
     {{130, 3}, {200, 0}, {300, 0}, {400, 0}, {500, 0}, {600, 0}, {700, 0}}},
    {"hello_mmc3", "homebrew/hello_mmc3/hello_mmc3.nes", {120, 121, 200}, {}},
    {"mmc1_a12", "MMC1_A12/mmc1_a12.nes", {60}, {}},
    {"sprite_hit_basics", "sprite_hit_tests_2005.10.05/01.basics.nes", {30}, {}},
    {"sprite_hit_left_clip", "sprite_hit_tests_2005.10.05/05.left_clip.nes", {30}, {}},
    {"sprite_hit_flip", "sprite_hit_tests_2005.10.05/04.flip.nes", {30}, {}},
};

class romRun : public pictureMatch {
protected:
    // Runs the ROM to its last frame to compare. Without throughout, the PPU runs
    // without a renderer up to each frame to compare and the tee sees that frame whole
    // (a frame's hooks leave nothing to the next one but the kept x offsets, which every
    // line start rewrites); throughout, the tee sees every frame, so the cache carries
    // its rows from frame to frame.
    void comparePictures(const romCase& c, const std::string& path, int scale, bool throughout) {
        delete gPpu;
        gPpu = nullptr;
        gCartridge->unload();
        gCartridge->loadRom(path);
        ASSERT_TRUE(gCartridge->loaded);
        std::fill(gCartridge->prgRam.begin(), gCartridge->prgRam.end(), 0);
        input pads;
        gInput = &pads;
        createGameObjects();
        resetGameObjects();
        openAt(scale);

        const uint32_t last = c.frames.back();
        const auto watched = [&](uint32_t frame) {
            return throughout || std::count(c.frames.begin(), c.frames.end(), frame) > 0;
        };
        uint32_t frame = 0;
        gRenderer = watched(1) ? tee.get() : nullptr;
        while (frame < last) {
            cpuStep();
            if (gPpu->frameComplete) {
                ++frame;
                if (std::count(c.frames.begin(), c.frames.end(), frame))
                    expectSamePicture(std::string(c.name) + " frame " + std::to_string(frame));
                else if (throughout) {
                    v->drawFrame();  // which uploads the rows the frame filled
                    v->prepareFrame();
                }
                gRenderer = watched(frame + 1) ? tee.get() : nullptr;
                frameEnd();
                for (int button = 0; button < input::padButtons; ++button) pads.bindings[button].pressed = 0;
                for (const buttonPress& press : c.presses)
                    if (frame >= press.frame && frame < press.frame + 8) pads.bindings[press.button].pressed = 1;
            }
            irqStep();
        }
        gRenderer = nullptr;
        gInput = nullptr;
        destroyGameObjects();
    }
};

class romPictures : public romRun, public testing::WithParamInterface<std::tuple<romCase, int>> {};

TEST_P(romPictures, theWindowShowsTheSoftwarePicture) {
    const romCase& c = std::get<0>(GetParam());
    const std::string path = testRomPath(c.path);
    REQUIRE_TEST_ROM(path);
    comparePictures(c, path, std::get<1>(GetParam()), false);
}

INSTANTIATE_TEST_SUITE_P(roms, romPictures, testing::Combine(testing::ValuesIn(romCases), testing::Values(1, 2)),
                         [](const testing::TestParamInfo<std::tuple<romCase, int>>& param) {
                             return std::string(std::get<0>(param.param).name) + "_x" +
                                    std::to_string(std::get<1>(param.param));
                         });

// Hundreds of frames through one cache: rows found again, replaced as the title gives
// way to the game, kept across frames; and the benchmark scene, whose CHR RAM rows are
// matched by their bytes while its playfield scrolls under 64 moving sprites.
class warmCachePictures : public romRun, public testing::WithParamInterface<romCase> {};

TEST_P(warmCachePictures, aCacheKeptFromFrameToFrameDrawsTheSoftwarePicture) {
    const romCase& c = GetParam();
    std::string path;
    if (c.path) {
        path = testRomPath(c.path);
        REQUIRE_TEST_ROM(path);
    } else {
        path = folder.file("scene.nes");
        writeFileBytes(path, buildSceneRom(sceneWait::polling));
    }
    v->chrRamMatch = true;
    comparePictures(c, path, 1, true);
}

const romCase warmCases[] = {
    {"thwaite", "homebrew/thwaite/thwaite.nes", {60, 110, 111}, {{80, 3}}},
    {"scene", nullptr, {20, 44, 45}, {}},
};
INSTANTIATE_TEST_SUITE_P(roms, warmCachePictures, testing::ValuesIn(warmCases),
                         [](const testing::TestParamInfo<romCase>& param) { return std::string(param.param.name); });

class scenePictures : public pictureMatch, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        pictureMatch::SetUp();
        clearOam();
        setTile(0x10, 0xFF, 0x00);
        setTile(0x20, 0x00, 0xFF);
        setTile(0x30, 0xFF, 0xFF);
        setTile(0x40, 0xF0, 0x0F);  // colour 1 on the left half, 2 on the right
        setTile(0x50, 0xAA, 0x55);  // stripes of colours 1 and 2
        const uint8_t palettes[32] = {0x21, 0x16, 0x2A, 0x12, 0x21, 0x05, 0x38, 0x1C, 0x21, 0x30, 0x00, 0x2D,
                                      0x21, 0x07, 0x17, 0x27, 0x21, 0x30, 0x27, 0x01, 0x21, 0x14, 0x24, 0x34,
                                      0x21, 0x0A, 0x1A, 0x2A, 0x21, 0x3D, 0x2D, 0x1D};
        for (int i = 0; i < 32; ++i) ppuBusWrite(static_cast<uint16_t>(0x3F00 + i), palettes[i]);
        // Every tile somewhere, the attribute palettes varying by 16-pixel block.
        for (int row = 0; row < 30; ++row)
            for (int c = 0; c < 32; ++c)
                ppuBusWrite(static_cast<uint16_t>(0x2000 + row * 32 + c), static_cast<uint8_t>((row + c) % 6));
        for (int i = 0; i < 64; ++i) ppuBusWrite(static_cast<uint16_t>(0x23C0 + i), static_cast<uint8_t>(i * 37));
        for (int row = 0; row < 30; ++row) ppuBusWrite(static_cast<uint16_t>(0x2400 + row * 32), 4);
        openAt(GetParam());
    }
    void scroll(uint8_t x) {
        p->readRegister(2);
        p->writeRegister(5, x);
        p->writeRegister(5, 0);
    }
};

// Emphasis, greyscale and the left masks change line by line over a scrolled
// background with sprites on every band.
TEST_P(scenePictures, everyLineModeWithSpritesBeforeAndBehind) {
    gRenderer = tee.get();
    scroll(5);
    struct band {
        uint16_t line;
        uint8_t mask;
    };
    const band bands[] = {
        {0, 0x1E},  {30, 0x3E}, {60, 0x5E}, {90, 0x9E},   {120, 0x7F}, {150, 0x1C},
        {170, 0x1A}, {190, 0x18}, {200, 0x00}, {210, 0x16}, {220, 0xFF},
    };
    // Eight groups of sprites (64 in all): in front of and behind the background and of
    // each other, flipped, across the left column and off the right edge.
    for (int group = 0; group < 8; ++group) {
        const int line = 10 + group * 28;
        const uint8_t y = static_cast<uint8_t>(line - 1);
        const uint8_t attributes[8] = {0x20, 0x01, 0x62, 0x03, 0xA1, 0x40, 0x22, 0xE3};
        const uint8_t xs[8] = {2, 4, 40, 44, 100, 104, 250, 0};
        for (int s = 0; s < 8; ++s)
            setSprite(group * 8 + s, static_cast<uint8_t>(y + (s == 6 ? 4 : 0)), static_cast<uint8_t>(1 + (s + group) % 5),
                      attributes[s], static_cast<uint8_t>(xs[s] + (s == 7 ? group * 3 : 0)));
    }
    stepTo(0, 0);
    for (const band& b : bands) {
        stepTo(b.line, 0);
        p->writeRegister(1, b.mask);
    }
    stepTo(240, 0);
    expectSamePicture("scene");
}

INSTANTIATE_TEST_SUITE_P(windowScales, scenePictures, testing::Values(1, 2));

// A CHR-ROM game whose pack maps one tile, by its default, to a 16x16 image at scale 2:
// wherever the tile shows, as background or as a sprite, the window holds the image's
// pixels one for one; everywhere else, the software picture doubled.
class packPicture : public pictureMatch {
protected:
    static constexpr int mappedTile = 2;

    void SetUp() override {
        pictureMatch::SetUp();
        inesBuilder image(1, 1, 1);
        std::fill(image.chr.begin(), image.chr.end(), 0);
        const auto setChrTile = [&](int tile, uint8_t low, uint8_t high) {
            for (int row = 0; row < 8; ++row) {
                image.chr[16 * tile + row] = low;
                image.chr[16 * tile + 8 + row] = high;
            }
        };
        setChrTile(1, 0xFF, 0x00);
        setChrTile(mappedTile, 0xAA, 0x55);  // the console's own stripes, never shown
        setChrTile(3, 0xF0, 0xFF);
        delete gPpu;
        gPpu = p = nullptr;
        ASSERT_TRUE(loadImage(image));
        gPpu = p = new ppu();
        p->reset();
        writePack();

        clearOam();
        const uint8_t palettes[32] = {0x21, 0x16, 0x2A, 0x12, 0x21, 0x05, 0x38, 0x1C, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0x21, 0x30, 0x27, 0x01, 0x21, 0x14, 0x24, 0x34, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 32; ++i) ppuBusWrite(static_cast<uint16_t>(0x3F00 + i), palettes[i]);
        for (int row = 0; row < 30; ++row)
            for (int c = 0; c < 32; ++c)
                ppuBusWrite(static_cast<uint16_t>(0x2000 + row * 32 + c), static_cast<uint8_t>((row + c) % 2));
        for (int i = 0; i < 64; ++i) ppuBusWrite(static_cast<uint16_t>(0x23C0 + i), static_cast<uint8_t>(i * 37));
        for (const auto& cell : mappedCells) ppuBusWrite(static_cast<uint16_t>(0x2000 + cell[0] * 32 + cell[1]), mappedTile);
        setSprite(0, spriteY - 1, mappedTile, 0x00, spriteX);
        setSprite(1, 59, 3, 0x01, 60);
        openAt(2);
    }
    // Pixel (x, y) of the image: red 16x, green 16y, blue 0xC0.
    static uint32_t imagePixel(int x, int y) {
        return static_cast<uint32_t>(16 * x) << 24 | static_cast<uint32_t>(16 * y) << 16 | 0xC0u << 8 | 0xFF;
    }
    void writePack() {
        const std::string pack = folder.file("game");
        std::filesystem::create_directory(pack);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 24, SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(surface, nullptr);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* rgb = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + 3 * x;
                const uint32_t pixel = imagePixel(x, y);
                rgb[0] = static_cast<uint8_t>(pixel >> 24);
                rgb[1] = static_cast<uint8_t>(pixel >> 16);
                rgb[2] = static_cast<uint8_t>(pixel >> 8);
            }
        ASSERT_EQ(IMG_SavePNG(surface, (pack + "/tile.png").c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
        std::ofstream(pack + "/hires.txt") << "<ver>2\n<scale>2\n<img>tile.png\n<tile>2,0,1,2,3,0,0,1,Y\n";
    }

    // Runs the PPU through the next frame and compares the window with the software
    // picture doubled and, with the pack, the image wherever the mapped tile is.
    void expectFrame(bool withPack, const std::string& where) {
        stepTo(0, 0);
        stepTo(240, 0);
        v->drawFrame();
        const std::vector<uint32_t> got = readBack(512, 480);
        v->prepareFrame();
        ASSERT_EQ(got.size(), 512u * 480u);
        std::vector<uint32_t> composed(256 * 240), expected(512 * 480);
        software.compose(composed.data());
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 512; ++x) expected[y * 512 + x] = composed[(y / 2) * 256 + x / 2];
        const auto placeImage = [&](int left, int top) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) expected[(top + y) * 512 + left + x] = imagePixel(x, y);
        };
        if (withPack) {
            for (const auto& cell : mappedCells) placeImage(16 * cell[1], 16 * cell[0]);
            placeImage(2 * spriteX, 2 * spriteY);
        }
        int wrong = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != expected[i] && ++wrong <= 5)
                ADD_FAILURE() << where << ": pixel " << i % 512 << "," << i / 512 << std::hex << " is " << got[i]
                              << " instead of " << expected[i];
        EXPECT_EQ(wrong, 0) << where;
    }

    static constexpr int mappedCells[4][2] = {{0, 0}, {3, 4}, {14, 31}, {29, 17}};  // (row, column)
    static constexpr uint8_t spriteX = 100, spriteY = 150;
};

TEST_F(packPicture, theMappedTileShowsThePacksPixelsAndTheRestTheSoftwarePicture) {
    ASSERT_EQ(v->packImages.size(), 1u);
    gRenderer = tee.get();
    p->writeRegister(1, 0x1E);
    expectFrame(true, "with the pack");
    // The software picture shows the console's stripes there: the pack made a difference.
    std::vector<uint32_t> composed(256 * 240);
    software.compose(composed.data());
    EXPECT_NE(composed[0], imagePixel(0, 0));
}

// The editor changes the pack and the settings page the pack switch while the game
// runs: the next frame shows the change, with no row kept from before it.
TEST_F(packPicture, editsAndThePackSwitchShowFromTheNextFrame) {
    gRenderer = tee.get();
    p->writeRegister(1, 0x1E);
    tileGroup& group = v->packGroups.at(static_cast<size_t>(v->packGroupIndex[mappedTile]));
    expectFrame(true, "with the pack");
    group.defaultIndex = -1;  // the mapping's key matches no palette on screen
    v->packEdited();
    expectFrame(false, "the default mapping removed");
    group.defaultIndex = 0;
    v->packEdited();
    expectFrame(true, "the default mapping back");
    v->usePack = false;
    expectFrame(false, "the pack switched off");
    v->usePack = true;
    expectFrame(true, "the pack switched on");
}

}  // namespace
