#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "core/cartridge.h"
#include "core/globals.h"
#include "core/palette.h"
#include "core/ppu.h"
#include "core/sysMemory.h"
#include "video/video.h"

namespace {

// The entry points beyond OpenGL 1.1 that the renderer calls, one per kind; GLEW may
// report success without them where it cannot query the display.
bool entryPointsLoaded() {
    return glCreateShader && glLinkProgram && glMapBuffer && glGenSamplers && glBindSampler && glGenVertexArrays &&
           glActiveTexture && glVertexAttribPointer && glTexBuffer;
}

// A core 3.3 context, else whatever the driver gives when asked for none in particular
// (a driver without core profiles); checked by the version it reports.
SDL_GLContext createContext(SDL_Window* window, std::string& problem) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SDL_GL_ResetAttributes();
        context = SDL_GL_CreateContext(window);
    }
    if (!context) {
        problem = std::string("Cannot create an OpenGL context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(window, context);
    glewExperimental = GL_TRUE;
    glewInit();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!offersGlVersion(version, 3, 3) || !entryPointsLoaded()) {
        problem = std::string("OpenGL 3.3 is needed; the context offers ") + (version ? version : "no version");
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return context;
}

}  // namespace

bool offersGlVersion(const char* versionText, int major, int minor) {
    int hasMajor = 0, hasMinor = 0;
    if (!versionText || std::sscanf(versionText, "%d.%d", &hasMajor, &hasMinor) != 2) return false;
    return hasMajor > major || (hasMajor == major && hasMinor >= minor);
}

void video::beginSession() {
    SDL_ShowCursor(SDL_DISABLE);
    tileIdCount = gCartridge ? tileIdCountOf(*gCartridge) : 0;
    gLinks.chrRamMatch = chrRamMatch;
    clearPack();
    loadPack();
    loadEditorData();

    frameDeadline = static_cast<double>(pacingClock());
    frameNotDue = false;
    static const int32_t sizes[3][2] = {{256, 240}, {512, 480}, {1024, 960}};
    if (screenSizeMode >= 0 && screenSizeMode < 3) {
        customWidth = sizes[screenSizeMode][0];
        customHeight = sizes[screenSizeMode][1];
    }

    // The CPU side is made ready whether or not the window opens: the hooks always run.
    spriteQuadCount = 0;
    std::memset(lineFlags, 0, sizeof lineFlags);
    emptyTileCache();
    pointStreamingAtStores();
    singleCaptureRequest = false;
    generateDataRequest = false;
    continuousCapture = false;
    continuousFrameCount = 0;
    continuousCountedFrame = UINT32_MAX;
    {
        std::lock_guard<std::mutex> hold(pendingConversionsLock);
        continuousFailureLogged = false;
    }
    gRenderer = this;

    windowOpen = openWindow();
}

bool video::openWindow() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window = SDL_CreateWindow("Mirvo", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, customWidth, customHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        writeLog("Cannot create display surface with SDL_SetVideoMode");
        return false;
    }
    std::string problem;
    glContext = createContext(window, problem);
    if (!glContext) {
        writeLog("Cannot create display surface with SDL_SetVideoMode");
        writeLog(problem);
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    // Pacing is the frame clock's alone.
    SDL_GL_SetSwapInterval(0);

    createBuffers();
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    // Interpolation is smooth unless a shader asks otherwise, as a core context has it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    createPrograms();
    createTextures();
    atlasSampler = createSampler();
    xOffsetSampler = createSampler();
    flagsSampler = createSampler();
    return true;
}

void video::endSession() {
    if (glContext) {
        // Every GL object of the session goes with its context.
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    forgetGlObjects();
    pointStreamingAtStores();
    if (gRenderer == this) gRenderer = nullptr;
    // Screens recorded during the game appear in the editor.
    if (packEditorRefresh) packEditorRefresh();
}

void video::forgetGlObjects() {
    bgProgram = spriteProgram1 = spriteProgram2 = 0;
    bgVertexShader = sprite1VertexShader = sprite2VertexShader = 0;
    bgFragmentShader = sprite1FragmentShader = sprite2FragmentShader = 0;
    bgTextureLocation = xOffsetLocation = flagsLocation = -1;
    sprite1TextureLocation = sprite2TextureLocation = flagsSP1Location = flagsSP2Location = cellsLocation = -1;
    bgPositionAttribute = bgTexcoordAttribute = -1;
    sprite1PositionAttribute = sprite1TexcoordAttribute = sprite2PositionAttribute = sprite2TexcoordAttribute = -1;
    atlasSampler = xOffsetSampler = flagsSampler = 0;
    vertexArray = 0;
    xOffsetTexture = flagsTexture = bgAtlasTexture = spriteAtlasTexture = bgTexcoordTexture = 0;
    bgPositionBuffer = bgTexcoordBuffer = spritePositionBuffer = spriteTexcoordBuffer = 0;
}

void video::clearScreen() {
    const uint8_t c = gSysMemory ? gSysMemory->backgroundColour & 63 : 0;
    const uint32_t rgba = applyColourRule(palette[c], fullBrightness, gPpu && gPpu->greyscale, 0);
    glClearColor(static_cast<float>(rgba >> 24) / 255.0f, static_cast<float>(rgba >> 16 & 0xFF) / 255.0f,
                 static_cast<float>(rgba >> 8 & 0xFF) / 255.0f, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);  // the background pass leaves depth writes off
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
