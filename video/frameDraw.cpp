#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>

#include "video/video.h"

namespace {

void bindLineTexture(int32_t location, int unit, unsigned texture, unsigned sampler, const uint8_t* values) {
    glUniform1i(location, unit);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_1D, texture);
    if (values) glTexSubImage1D(GL_TEXTURE_1D, 0, 0, video::visibleLines, GL_RED_INTEGER, GL_UNSIGNED_BYTE, values);
    glBindSampler(unit, sampler);
}

void drawTriangles(unsigned program, int32_t positionAttribute, int32_t texcoordAttribute, unsigned positionBuffer,
                   unsigned texcoordBuffer, int vertices) {
    // A program that failed to build draws nothing; the game runs on. A program may
    // read its texcoords another way and leave "textCoord" unused (the background's).
    if (!program || positionAttribute < 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, positionBuffer);
    glVertexAttribPointer(positionAttribute, 3, GL_SHORT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(positionAttribute);
    if (texcoordAttribute >= 0) {
        glBindBuffer(GL_ARRAY_BUFFER, texcoordBuffer);
        glVertexAttribPointer(texcoordAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(texcoordAttribute);
    }
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    glDisableVertexAttribArray(positionAttribute);
    if (texcoordAttribute >= 0) glDisableVertexAttribArray(texcoordAttribute);
}

}  // namespace

void video::drawFrame() {
    if (!frameDue() || !glContext) return;
    drawPasses();
    // They read the back buffer, which holds the new frame until the swap.
    runFrameTriggers();
    SDL_GL_SwapWindow(window);
}

void video::drawPasses() {
    clearScreen();
    unmapStreamingBuffers();
    const int spriteVertices = spriteQuadCount * 6;

    // Pass 1: sprites behind the background; the background covers them where opaque.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glUseProgram(spriteProgram1);
    int startRow = 0, endRow = 0;
    uploadRows(false, startRow, endRow);
    uploadAtlas(sprite1TextureLocation, 0, spriteAtlasTexture, atlasSampler, spriteAtlasHeight, spriteAtlasPixels,
                startRow, endRow);
    // Rows that found every sprite slot in use lie in the spare rows, 64 to a band.
    if (spriteOverflowCount)
        uploadAtlas(sprite1TextureLocation, 0, spriteAtlasTexture, atlasSampler, spriteAtlasHeight,
                    spriteAtlasPixels, spareSpriteRow, spareSpriteRow + 4 * ((spriteOverflowCount + 63) / 64));
    bindLineTexture(flagsSP1Location, 1, flagsTexture, flagsSampler, lineFlags);
    drawTriangles(spriteProgram1, sprite1PositionAttribute, sprite1TexcoordAttribute, spritePositionBuffer,
                  spriteTexcoordBuffer, spriteVertices);

    // Pass 2: the background, all 240 lines of 33 cells.
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_FALSE);
    glUseProgram(bgProgram);
    uploadRows(true, startRow, endRow);
    uploadAtlas(bgTextureLocation, 2, bgAtlasTexture, atlasSampler, bgAtlasHeight, bgAtlasPixels, startRow, endRow);
    bindLineTexture(xOffsetLocation, 3, xOffsetTexture, xOffsetSampler, lineXOffsets);
    bindLineTexture(flagsLocation, 4, flagsTexture, flagsSampler, lineFlags);
    glUniform1i(cellsLocation, 7);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_BUFFER, bgTexcoordTexture);
    drawTriangles(bgProgram, bgPositionAttribute, bgTexcoordAttribute, bgPositionBuffer, bgTexcoordBuffer,
                  bgVertexCount);

    // Pass 3: sprites in front of the background.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glUseProgram(spriteProgram2);
    glUniform1i(sprite2TextureLocation, 5);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, spriteAtlasTexture);
    glBindSampler(5, atlasSampler);
    bindLineTexture(flagsSP2Location, 6, flagsTexture, flagsSampler, nullptr);
    drawTriangles(spriteProgram2, sprite2PositionAttribute, sprite2TexcoordAttribute, spritePositionBuffer,
                  spriteTexcoordBuffer, spriteVertices);
    glUseProgram(0);
}

// The sprite count stays until the next frame starts (beginFrame empties it), so the
// frame just drawn can still be drawn again.
void video::prepareFrame() {
    if (glContext) mapStreamingBuffers();
    else pointStreamingAtStores();
    releaseFrameSlots();
}

void video::readFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
    pixels.clear();
    width = height = 0;
    if (!glContext) return;
    drawPasses();
    SDL_GL_GetDrawableSize(window, &width, &height);
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, rows.data());
    // GL's rows run bottom to top.
    pixels.resize(rows.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(rows.begin() + static_cast<size_t>(height - 1 - y) * width, width,
                    pixels.begin() + static_cast<size_t>(y) * width);
}
