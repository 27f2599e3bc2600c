#include <gtest/gtest.h>

#include <filesystem>

#include "tests/pack/packFixture.h"
#include "tests/pack/pngWriter.h"

namespace {

class packImages : public packFixture {
protected:
    void SetUp() override {
        packFixture::SetUp();
        ASSERT_TRUE(loadGame(1, 1));
        v->loadPack();
    }
    void writePng(const std::string& path, const std::vector<uint8_t>& png) { writeFileBytes(path, png); }
};

// Three pixels wide, so no row of the decoded surface is a multiple of four bytes.
TEST_F(packImages, decodesEveryColourTypeIntoRgbaWords) {
    writePng(packFile("rgba.png"), pngWriter::encode(3, 2, pngWriter::rgba,
                                                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                      13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    writePng(packFile("rgb.png"), pngWriter::encode(3, 2, pngWriter::rgb,
                                                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    writePng(packFile("paletted.png"),
             pngWriter::encode(3, 2, pngWriter::paletted, {0, 1, 2, 2, 1, 0},
                               {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0, 128}));
    const struct {
        const char* name;
        std::vector<uint32_t> words;
    } cases[] = {
        {"rgba.png", {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10, 0x11121314, 0x15161718}},
        {"rgb.png", {0x010203FF, 0x040506FF, 0x070809FF, 0x0A0B0CFF, 0x0D0E0FFF, 0x101112FF}},
        {"paletted.png", {0x0A141E00, 0x28323C80, 0x46505AFF, 0x46505AFF, 0x28323C80, 0x0A141E00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        v->addPackImage(c.name);
        ASSERT_EQ(v->packImages.back().fileName, c.name);
        EXPECT_EQ(v->packImages.back().width, 3);
        EXPECT_EQ(v->packImages.back().height, 2);
        EXPECT_EQ(v->packPixels.back(), c.words);
    }
}

TEST_F(packImages, keepsUnreadableAndOutsideImagesInPlaceWithoutPixels) {
    const std::vector<uint8_t> png = pngWriter::encode(1, 1, pngWriter::rgb, {9, 9, 9});
    writePng(folder.file("outside.png"), png);
    std::filesystem::create_directories(packFile("sub"));
    writePng(packFile("sub/inside.png"), png);
    writePng(packFile("wide.png"), pngWriter::encode(16385, 1, pngWriter::rgb, std::vector<uint8_t>(16385 * 3)));
    writePng(packFile("widest.png"), pngWriter::encode(16384, 1, pngWriter::rgb, std::vector<uint8_t>(16384 * 3)));
    writeText(packFile("broken.png"), "not an image");

    const struct {
        std::string name;
        int32_t width;
    } cases[] = {
        {"../outside.png", 0}, {folder.file("outside.png"), 0}, {"sub/../../outside.png", 0},
        {"missing.png", 0},    {"broken.png", 0},               {"wide.png", 0},
        {"widest.png", 16384}, {"sub/inside.png", 1},   {"sub\\inside.png", 1},
        {"sub\\..\\..\\outside.png", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        v->addPackImage(c.name);
        EXPECT_EQ(v->packImages.back().fileName, c.name);
        EXPECT_EQ(v->packImages.back().width, c.width);
        EXPECT_EQ(v->packPixels.back().size(), size_t(c.width));
    }
    EXPECT_EQ(v->packImages.size(), v->packPixels.size());

    // Each keeps its "<img>" line, so later indexes keep their meaning.
    ASSERT_TRUE(v->savePack());
    v->clearPack();
    v->loadPack();
    ASSERT_EQ(v->packImages.size(), 10u);
    EXPECT_EQ(v->packImages[0].fileName, "../outside.png");
    EXPECT_EQ(v->packImages[7].width, 1);
}

}  // namespace
