/*
 * Checks the OpenGL side of the video class in the session the fixture opens: shader programs
 * built from the test folder's shader directory, the log lines a failed open, compile or link
 * writes, the uniform and attribute locations, the fixed background vertex buffer, and partial
 * atlas uploads. Each test edits files or video fields, calls openSession, then inspects GL
 * objects directly or reads back a rendered frame. A failed program is expected to leave its id at
 * 0 and its locations at -1 while frames still draw the clear colour.
 */
#include <algorithm>

#include "tests/video/videoFixture.h"

namespace {

class glResources : public videoFixture {
protected:
    // Writes the text as raw bytes over the named shader, so the next openSession builds from it
    // instead of the shipped file.
    void writeShader(const std::string& name, const std::string& text) {
        writeFileBytes(folder.file("shader/" + name), std::vector<uint8_t>(text.begin(), text.end()));
    }

    // The rows of an atlas texture whose first texel is `marker`.
    std::vector<int> rowsHolding(unsigned texture, int height, uint32_t marker) {
        // Reads all of level 0; the buffer is sized from height, so height must be the texture's
        // own. With 8_8_8_8 each texel has red in the top byte, so markers are written as
        // 0xRRGGBBAA.
        std::vector<uint32_t> texels(static_cast<size_t>(video::atlasWidth) * height);
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, texels.data());
        std::vector<int> rows;
        for (int row = 0; row < height; ++row)
            if (texels[static_cast<size_t>(row) * video::atlasWidth] == marker) rows.push_back(row);
        return rows;
    }
};

// The two lines logged for every program whose link fails, naming its vertex file, then its
// fragment file.
std::vector<std::string> linkFailure(const std::string& vertex, const std::string& fragment) {
    return {"Failed to link shader program", "Shaders: " + vertex + " and " + fragment};
}

// Rows from first up to but not including end; rowRange(504, 512) gives the eight rows 504 to 511.
std::vector<int> rowRange(int first, int end) {
    std::vector<int> rows;
    for (int row = first; row < end; ++row) rows.push_back(row);
    return rows;
}

TEST_F(glResources, aMissingShaderFolderLogsEveryFileAndEveryProgram) {
    std::filesystem::remove_all(folder.file("shader"));
    openSession();
    std::vector<std::string> expected;
    for (const auto& pair : {std::pair<std::string, std::string>{"mirvoBGV.glsl", "mirvoBGF.glsl"},
                             {"mirvoSPV.glsl", "mirvoSPF1.glsl"},
                             {"mirvoSPV.glsl", "mirvoSPF2.glsl"}}) {
        // Per program, in this order: both opens fail, the link fails, then each unusable shader
        // is reported. mirvoSPV.glsl is opened and reported again for the second sprite program.
        expected.push_back("Cannot open shader " + pair.first);
        expected.push_back("Cannot open shader " + pair.second);
        for (const std::string& line : linkFailure(pair.first, pair.second)) expected.push_back(line);
        expected.push_back("Shader not compiled: " + pair.first);
        expected.push_back("Shader not compiled: " + pair.second);
    }
    EXPECT_EQ(logLines(), expected);
    EXPECT_EQ(v->bgProgram, 0u);
    EXPECT_EQ(v->spriteProgram1, 0u);
    EXPECT_EQ(v->spriteProgram2, 0u);
    EXPECT_EQ(v->bgTextureLocation, -1);
    EXPECT_EQ(v->bgPositionAttribute, -1);
    // The game runs on: frames show the clear colour.
    gSysMemory->backgroundColour = 0x16;
    const std::vector<uint32_t> pixels = readBack();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t px) { return px == 0xFF2200FF; }));
}

TEST_F(glResources, aShaderThatFailsToCompileFailsItsProgramWhateverTheDriverLinks) {
    writeShader("mirvoBGF.glsl", "");
    writeShader("mirvoSPF2.glsl", "#version 330 core\nvoid main() { undeclared = 1; }\n");
    openSession();
    // Each failure, then the compiler's log (it may run over several lines).
    const std::vector<std::string> lines = logLines();
    // The minimum of ten is two lines per compile failure plus four fixed lines after the first
    // failure and three after the second. Compiler logs vary in length by driver, so the tail is
    // matched from the end.
    ASSERT_GE(lines.size(), 10u) << joinedLog();
    EXPECT_EQ(lines[0], "Failed to compile shader mirvoBGF.glsl");
    EXPECT_FALSE(lines[1].empty());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 6),
              (std::vector<std::string>{"Failed to link shader program", "Shaders: mirvoBGV.glsl and mirvoBGF.glsl",
                                        "Shader not compiled: mirvoBGF.glsl", "Failed to compile shader mirvoSPF2.glsl"}));
    EXPECT_NE(lines[6].find("undeclared"), std::string::npos) << lines[6];
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"Failed to link shader program", "Shaders: mirvoSPV.glsl and mirvoSPF2.glsl",
                                        "Shader not compiled: mirvoSPF2.glsl"}));
    EXPECT_EQ(v->bgProgram, 0u);
    // The first sprite program shares mirvoSPV.glsl with the broken one yet still builds: a
    // failure affects only its own program.
    EXPECT_NE(v->spriteProgram1, 0u);
    EXPECT_EQ(v->spriteProgram2, 0u);
}

TEST_F(glResources, aLinkFailureLogsTheProgramsFilesAndTheLinkersLog) {
    // This shader compiles, but without a main the link fails, so the linker's log follows the two
    // link lines.
    writeShader("mirvoSPF1.glsl", "#version 330 core\nout vec4 colour;\nvoid notMain() { colour = vec4(1.0); }\n");
    openSession();
    const std::vector<std::string> lines = logLines();
    ASSERT_GE(lines.size(), 3u) << joinedLog();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
              linkFailure("mirvoSPV.glsl", "mirvoSPF1.glsl"));
    EXPECT_NE(lines[2].find("main"), std::string::npos) << lines[2];
    EXPECT_NE(v->bgProgram, 0u);
    EXPECT_EQ(v->spriteProgram1, 0u);
    EXPECT_EQ(v->sprite1TextureLocation, -1);
    EXPECT_NE(v->spriteProgram2, 0u);
}

TEST_F(glResources, theShippedShadersBuildWithEveryNameBound) {
    openSession();
    EXPECT_TRUE(logLines().empty()) << joinedLog();
    // The background's fragments read the texcoords through "cells", so its "textCoord"
    // is declared but need not be active.
    for (int32_t location : {v->bgTextureLocation, v->xOffsetLocation, v->flagsLocation, v->cellsLocation,
                             v->sprite1TextureLocation, v->sprite2TextureLocation, v->flagsSP1Location,
                             v->flagsSP2Location, v->bgPositionAttribute, v->sprite1PositionAttribute,
                             v->sprite1TexcoordAttribute, v->sprite2PositionAttribute, v->sprite2TexcoordAttribute})
        EXPECT_GE(location, 0);
}

TEST_F(glResources, backgroundCellsArePlacedOnceAtCreation) {
    openSession();
    std::vector<int16_t> positions(video::bgVertexCount * 3);
    glBindBuffer(GL_ARRAY_BUFFER, v->bgPositionBuffer);
    // Three int16 per vertex; the size is given in bytes, hence the factor 2.
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positions.size() * 2), positions.data());
    const auto cell = [&](int line, int column) {
        // Each line has 33 cells, one past the 32 that 256 pixels need, and each cell is six
        // vertices of x, negated line and corner index 0 to 3. So cell(100, 7) starts at element
        // (100 * 33 + 7) * 18, at x 7 * 8 = 56.
        const int16_t* first = positions.data() + (line * 33 + column) * 18;
        return std::vector<int16_t>(first, first + 18);
    };
    // Two triangles, corners 0-1-2 and 2-3-0, covering 8 pixels by one line.
    EXPECT_EQ(cell(0, 0), (std::vector<int16_t>{0, 0, 0, 8, 0, 1, 8, -1, 2, 8, -1, 2, 0, -1, 3, 0, 0, 0}));
    EXPECT_EQ(cell(239, 32), (std::vector<int16_t>{256, -239, 0, 264, -239, 1, 264, -240, 2, 264, -240, 2, 256,
                                                   -240, 3, 256, -239, 0}));
    EXPECT_EQ(cell(100, 7)[0], 56);
    EXPECT_EQ(cell(100, 7)[1], -100);
}

TEST_F(glResources, cellsNoTileWasDrawnIntoShowNothing) {
    // Checked before openSession: the initial state alone marks every line with offset 255 and
    // every cell as texturing no tile.
    EXPECT_TRUE(std::all_of(std::begin(v->lineXOffsets), std::end(v->lineXOffsets),
                            [](uint8_t x) { return x == 255; }));
    EXPECT_TRUE(std::all_of(std::begin(v->bgTexcoordStore), std::end(v->bgTexcoordStore),
                            [](float f) { return f == video::noTile; }));
    // Every atlas texel opaque, every line with its background on: still only the clear colour.
    std::fill(std::begin(v->bgAtlasPixels), std::end(v->bgAtlasPixels), 0x00FF00FFu);
    gSysMemory->backgroundColour = 0x21;
    openSession();
    std::fill(std::begin(v->lineXOffsets), std::end(v->lineXOffsets), 0);
    std::fill(std::begin(v->lineFlags), std::end(v->lineFlags), 3);
    // With every line enabled and offsets at 0, cells still holding noTile draw nothing, so the
    // opaque atlas never shows over the clear colour.
    const std::vector<uint32_t> pixels = readBack();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t px) { return px == 0x0FD7FFFF; }));
}

TEST_F(glResources, atlasUploadsCoverTheBandsFromTheUploadStartToTheCursor) {
    openSession();
    // Slots 8100 to 20, wrapped: rows 504-511, then 0-3.
    std::fill(std::begin(v->bgAtlasPixels), std::end(v->bgAtlasPixels), 0x111111FFu);
    // Uploads go in whole bands of rows from the band holding bgUploadStart through the band
    // holding bgCursor. Past the atlas end they wrap to row 0.
    v->bgUploadStart = 8100;
    v->bgCursor = 20;
    readBack();
    std::vector<int> expected = rowRange(0, 4);
    for (int row : rowRange(504, 512)) expected.push_back(row);
    EXPECT_EQ(rowsHolding(v->bgAtlasTexture, video::bgAtlasHeight, 0x111111FF), expected);

    // Slots 100 to 300: rows 4-19, the cursor's band included.
    std::fill(std::begin(v->bgAtlasPixels), std::end(v->bgAtlasPixels), 0x222222FFu);
    v->bgUploadStart = 100;
    v->bgCursor = 300;
    readBack();
    EXPECT_EQ(rowsHolding(v->bgAtlasTexture, video::bgAtlasHeight, 0x222222FF), rowRange(4, 20));

    // Every sprite slot filled in one frame brings the cursor back to its start: all
    // 64 slot rows go up, the 64 unused ones do not.
    std::fill(std::begin(v->spriteAtlasPixels), std::end(v->spriteAtlasPixels), 0x333333FFu);
    // A start equal to the cursor would otherwise mean nothing new; spriteWrapped makes it a full
    // lap, so every slot row is sent.
    v->spriteUploadStart = v->spriteCursor = 200;
    v->spriteWrapped = true;
    readBack();
    EXPECT_EQ(rowsHolding(v->spriteAtlasTexture, video::spriteAtlasHeight, 0x333333FF), rowRange(0, 64));
}

}  // namespace
