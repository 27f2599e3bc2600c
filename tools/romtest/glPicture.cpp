/*
 * A frame picture backed by the real video object in an OpenGL window. begin starts SDL's video
 * and opens the window, frameDone draws each frame and prepares the next, and read copies the
 * drawn frame out. The destructor undoes begin in reverse order.
 */
#include "tools/romtest/glPicture.h"

#include <SDL.h>

#include "video/video.h"

namespace {

class glPicture : public framePicture {
public:
    glPicture(int windowWidth, int windowHeight) : width(windowWidth), height(windowHeight) {}
    // Also works after a begin that stopped partway: the session ends only if a video object
    // exists, and SDL's video quits only if it was started.
    ~glPicture() override {
        if (v) v->endSession();
        v.reset();
        if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    glPicture(const glPicture&) = delete;
    glPicture& operator=(const glPicture&) = delete;

    std::string begin() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("cannot start SDL's video: ") + SDL_GetError();
        sdlStarted = true;
        v = std::make_unique<video>();
        // The settings go in before beginSession, which opens the window with them.
        setUnpacedBareWindow(*v, width, height);
        v->beginSession();
        // Checked in order, so the message names the first step that failed.
        if (!v->windowOpen) return "cannot open a game window with OpenGL 3.3 (is there a display?)";
        if (!v->bgProgram || !v->spriteProgram1 || !v->spriteProgram2)
            return "the shaders beside mirvo-romtest (shader/) did not build";
        return "";
    }
    void frameDone() override {
        v->drawFrame();
        v->prepareFrame();
    }
    void read(std::vector<uint32_t>& pixels, int& w, int& h) override { v->readFrame(pixels, w, h); }

private:
    int width, height;
    bool sdlStarted = false;
    std::unique_ptr<video> v;
};

}  // namespace

void setUnpacedBareWindow(video& v, int width, int height) {
    v.screenSizeMode = 3;
    v.customWidth = width;
    v.customHeight = height;
    v.frameInterval = 0;
    v.usePack = false;
    v.recordMode = 2;
}

std::unique_ptr<framePicture> makeGlPicture(int width, int height) {
    return std::make_unique<glPicture>(width, height);
}
