/*
 * Builds the GL objects the frame passes draw with: shader programs read from the shader folder,
 * nearest-filtered atlas and per-line textures, a sampler and the vertex buffers. The background
 * position buffer is filled once. The background texcoord buffer and both sprite buffers are
 * mapped write-only for the frame's writes and unmapped before drawing. When mapping fails,
 * pointStreamingAtStores sends those writes to other stores instead. The background shader reads
 * its texcoords through a buffer texture over the same buffer. A program that fails to compile or
 * link comes back as 0, and its uniform and attribute locations as -1.
 */
#include <GL/glew.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/log.h"
#include "base/platform.h"
#include "base/programFolders.h"
#include "video/video.h"

namespace {

// Three components for each vertex: int16 positions, float texcoords.
constexpr int spritePositionBytes = video::spriteVertexCount * 3 * static_cast<int>(sizeof(int16_t));
constexpr int spriteTexcoordBytes = video::spriteVertexCount * 3 * static_cast<int>(sizeof(float));
constexpr int bgPositionBytes = video::bgVertexCount * 3 * static_cast<int>(sizeof(int16_t));

std::string shaderFolder() {
    // Without program folders, the "shader" folder beside the executable is used.
    return gProgramFolders ? gProgramFolders->shaderFolder : executableFolder() + "/shader/";
}

// A shader's or a program's info log as one log entry: at most 255 characters,
// without the trailing line end.
void logInfoLog(PFNGLGETSHADERINFOLOGPROC getLog, GLuint object) {
    // The zeroed 256-byte buffer stays NUL-terminated, and the driver cuts a longer log to 255
    // characters.
    char text[256] = {};
    getLog(object, sizeof text, nullptr, text);
    std::string s(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    writeLog(s);
}

void setNearestClamped(GLenum target) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

unsigned createAtlasTexture(int height, const uint32_t* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL_UNSIGNED_INT_8_8_8_8 reads each uint32_t as one texel, with red in its highest byte.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, video::atlasWidth, height, 0, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, pixels);
    setNearestClamped(GL_TEXTURE_2D);
    return texture;
}

unsigned createLineTexture(const uint8_t* values) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_1D, texture);
    // 256 unsigned-integer texels, one byte each; the sampler bound at draw time sets their
    // filtering.
    glTexImage1D(GL_TEXTURE_1D, 0, GL_R8UI, 256, 0, GL_RED_INTEGER, GL_UNSIGNED_BYTE, values);
    return texture;
}

unsigned createArrayBuffer(int bytes, const void* initial) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Dynamic, because the streaming buffers are rewritten every frame.
    glBufferData(GL_ARRAY_BUFFER, bytes, initial, GL_DYNAMIC_DRAW);
    return buffer;
}

void* mapBuffer(unsigned buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // May return null; mapStreamingBuffers checks for that.
    return glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
}

void unmapBuffer(unsigned buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glUnmapBuffer(GL_ARRAY_BUFFER);
}

// glUniform calls ignore location -1, so a failed program's uniforms are set without effect.
int32_t uniformOf(unsigned program, const char* name) { return program ? glGetUniformLocation(program, name) : -1; }

// One program from its two files, with its two attributes looked up.
unsigned buildProgram(video& v, const char* vertexName, const char* fragmentName, unsigned& vertexShader,
                      unsigned& fragmentShader, int32_t& positionAttribute, int32_t& texcoordAttribute) {
    vertexShader = v.compileShader(vertexName, GL_VERTEX_SHADER);
    fragmentShader = v.compileShader(fragmentName, GL_FRAGMENT_SHADER);
    const unsigned program = v.linkProgram(vertexShader, fragmentShader, vertexName, fragmentName);
    positionAttribute = program ? glGetAttribLocation(program, "position") : -1;
    // -1 when the shader has no "textCoord"; drawTriangles then skips that attribute.
    texcoordAttribute = program ? glGetAttribLocation(program, "textCoord") : -1;
    return program;
}

}  // namespace

unsigned video::compileShader(const std::string& name, unsigned stage) {
    const std::string path = shaderFolder() + name;
    std::error_code ec;
    std::ifstream file;
    // The regular-file check makes a folder fail like a missing file, and the error code keeps the
    // check from throwing.
    if (std::filesystem::is_regular_file(path, ec)) file.open(path, std::ios::binary);
    if (!file.is_open()) {
        writeLog("Cannot open shader " + name);
        return 0;
    }
    const std::vector<char> source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();

    const GLuint shader = glCreateShader(stage);
    // The explicit length means the source needs no terminating NUL; an empty file is passed as ""
    // with length 0.
    const GLchar* text = source.empty() ? "" : source.data();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        writeLog("Failed to compile shader " + name);
        logInfoLog(glGetShaderInfoLog, shader);
        // The caller holds either a compiled shader or 0.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned video::linkProgram(unsigned vertexShader, unsigned fragmentShader, const char* vertexName,
                            const char* fragmentName) {
    const std::string files = std::string("Shaders: ") + vertexName + " and " + fragmentName;
    // A driver may link a program around a missing shader; without both it is no program.
    if (!vertexShader || !fragmentShader) {
        writeLog("Failed to link shader program");
        writeLog(files);
        if (!vertexShader) writeLog(std::string("Shader not compiled: ") + vertexName);
        if (!fragmentShader) writeLog(std::string("Shader not compiled: ") + fragmentName);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // Also logs the driver's reason, which the missing-shader case above has none of.
    if (linked != GL_TRUE) {
        writeLog("Failed to link shader program");
        writeLog(files);
        logInfoLog(glGetProgramInfoLog, program);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

void video::createPrograms() {
    bgProgram = buildProgram(*this, "mirvoBGV.glsl", "mirvoBGF.glsl", bgVertexShader, bgFragmentShader,
                             bgPositionAttribute, bgTexcoordAttribute);
    // These names must match the uniforms declared in the shader files; a name that is absent
    // gives -1.
    bgTextureLocation = uniformOf(bgProgram, "textureb");
    xOffsetLocation = uniformOf(bgProgram, "xOffset");
    flagsLocation = uniformOf(bgProgram, "flags");
    cellsLocation = uniformOf(bgProgram, "cells");
    // The sprite vertex shader is compiled once for each sprite program.
    spriteProgram1 = buildProgram(*this, "mirvoSPV.glsl", "mirvoSPF1.glsl", sprite1VertexShader,
                                  sprite1FragmentShader, sprite1PositionAttribute, sprite1TexcoordAttribute);
    sprite1TextureLocation = uniformOf(spriteProgram1, "textureb");
    flagsSP1Location = uniformOf(spriteProgram1, "flagsSP1");
    spriteProgram2 = buildProgram(*this, "mirvoSPV.glsl", "mirvoSPF2.glsl", sprite2VertexShader,
                                  sprite2FragmentShader, sprite2PositionAttribute, sprite2TexcoordAttribute);
    sprite2TextureLocation = uniformOf(spriteProgram2, "textureb");
    flagsSP2Location = uniformOf(spriteProgram2, "flagsSP2");
}

unsigned video::createSampler() {
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return sampler;
}

void video::createBuffers() {
    // Cell (line L, column c): top-left, top-right, bottom-right, bottom-right,
    // bottom-left, top-left, each (x, y, corner).
    std::vector<int16_t> positions;
    positions.reserve(bgVertexCount * 3);
    for (int line = 0; line < visibleLines; ++line)
        for (int cell = 0; cell < cellsPerLine; ++cell) {
            const int16_t left = static_cast<int16_t>(8 * cell), right = static_cast<int16_t>(8 * cell + 8);
            const int16_t top = static_cast<int16_t>(-line), bottom = static_cast<int16_t>(-line - 1);
            const int16_t corners[6][3] = {{left, top, 0},     {right, top, 1},   {right, bottom, 2},
                                           {right, bottom, 2}, {left, bottom, 3}, {left, top, 0}};
            for (const auto& v : corners) positions.insert(positions.end(), v, v + 3);
        }
    bgPositionBuffer = createArrayBuffer(bgPositionBytes, positions.data());
    // Cells start as no tile, so one never drawn shows nothing.
    const std::vector<float> noTiles(bgVertexCount * 3, noTile);
    bgTexcoordBuffer = createArrayBuffer(bgTexcoordSize, noTiles.data());
    // The sprite buffers start without contents and are filled only through the mapping.
    spritePositionBuffer = createArrayBuffer(spritePositionBytes, nullptr);
    spriteTexcoordBuffer = createArrayBuffer(spriteTexcoordBytes, nullptr);
    mapStreamingBuffers();
}

void video::mapStreamingBuffers() {
    // Mapping again while mapped would overwrite the pointers already in use.
    if (streamingMapped) return;
    void* texcoords = mapBuffer(bgTexcoordBuffer);
    void* positions = mapBuffer(spritePositionBuffer);
    void* spriteCoords = mapBuffer(spriteTexcoordBuffer);
    // The flag is set before the check so that unmapStreamingBuffers, which does nothing unless
    // mapped, also releases the buffers that did map.
    streamingMapped = true;
    if (texcoords && positions && spriteCoords) {
        bgTexcoords = static_cast<float*>(texcoords);
        spritePositions = static_cast<int16_t*>(positions);
        spriteTexcoords = static_cast<float*>(spriteCoords);
    } else {
        // The hooks must always have somewhere to write.
        unmapStreamingBuffers();
    }
}

void video::unmapStreamingBuffers() {
    if (!streamingMapped) return;
    unmapBuffer(bgTexcoordBuffer);
    unmapBuffer(spritePositionBuffer);
    unmapBuffer(spriteTexcoordBuffer);
    // The mapped pointers are invalid after unmapping, so writes go back to the stores.
    pointStreamingAtStores();
}

void video::createTextures() {
    // Alignment 1 lets rows of any byte width unpack with no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bgAtlasTexture = createAtlasTexture(bgAtlasHeight, bgAtlasPixels);
    spriteAtlasTexture = createAtlasTexture(spriteAtlasHeight, spriteAtlasPixels);
    xOffsetTexture = createLineTexture(lineXOffsets);
    flagsTexture = createLineTexture(lineFlags);
    // The background's fragments read their cells' texcoords straight from the buffer.
    glGenTextures(1, &bgTexcoordTexture);
    glBindTexture(GL_TEXTURE_BUFFER, bgTexcoordTexture);
    // R32F makes each float of the buffer one texel, so texel i is component i % 3 of vertex i /
    // 3.
    glTexBuffer(GL_TEXTURE_BUFFER, GL_R32F, bgTexcoordBuffer);
}

void video::uploadAtlas(int32_t location, int unit, unsigned texture, unsigned sampler, int height,
                        const uint32_t* pixels, int startRow, int endRow) {
    glUniform1i(location, unit);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Uploads the rows from first up to end, excluding end.
    const auto upload = [&](int first, int end) {
        if (end > first)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlasWidth, end - first, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8,
                            pixels + static_cast<size_t>(first) * atlasWidth);
    };
    // Example: height 512, startRow 500, endRow 20 uploads rows 500 to 511, then rows 0 to 19.
    if (endRow >= startRow) {
        upload(startRow, endRow);
    } else {
        // The cursor wrapped during the frame.
        upload(startRow, height);
        upload(0, endRow);
    }
    glBindSampler(unit, sampler);
}
