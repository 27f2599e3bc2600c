// The game window's picture against the software picture: one run of the PPU feeds
// both through a renderer that forwards every call, and the read-back at 256x240
// equals the composed frame, at 512x480 the composed frame doubled. No tolerance:
// both follow the colour rule.

#include <algorithm>
#include <memory>

#include "core/cartridge.h"
#include "core/emulation.h"
#include "core/input.h"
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

class romPictures : public pictureMatch, public testing::WithParamInterface<std::tuple<romCase, int>> {};

// The PPU runs without a renderer up to each frame to compare; the tee sees that frame
// whole (a frame's hooks leave nothing to the next one but the kept x offsets, which
// every line start rewrites).
TEST_P(romPictures, theWindowShowsTheSoftwarePicture) {
    const romCase& c = std::get<0>(GetParam());
    const std::string path = testRomPath(c.path);
    REQUIRE_TEST_ROM(path);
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
    openAt(std::get<1>(GetParam()));

    const uint32_t last = c.frames.back();
    const auto compared = [&](uint32_t frame) { return std::count(c.frames.begin(), c.frames.end(), frame) > 0; };
    uint32_t frame = 0;
    gRenderer = compared(1) ? tee.get() : nullptr;
    while (frame < last) {
        cpuStep();
        if (gPpu->frameComplete) {
            ++frame;
            if (compared(frame)) expectSamePicture(std::string(c.name) + " frame " + std::to_string(frame));
            gRenderer = compared(frame + 1) ? tee.get() : nullptr;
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

INSTANTIATE_TEST_SUITE_P(roms, romPictures, testing::Combine(testing::ValuesIn(romCases), testing::Values(1, 2)),
                         [](const testing::TestParamInfo<std::tuple<romCase, int>>& param) {
                             return std::string(std::get<0>(param.param).name) + "_x" +
                                    std::to_string(std::get<1>(param.param));
                         });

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

}  // namespace
