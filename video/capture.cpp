#include "video/capture.h"

#include <GL/glew.h>
#include <SDL.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

#include "base/log.h"
#include "base/platform.h"
#include "core/coreLinks.h"
#include "core/fileWrite.h"
#include "core/globals.h"
#include "core/ppu.h"
#include "video/video.h"

namespace {

constexpr int32_t consoleWidth = 256;
constexpr int32_t consoleHeight = 240;

// The game window whose frame was just drawn, or null without one.
SDL_Window* drawnWindow(const video& v) { return v.windowOpen ? v.window : nullptr; }

std::vector<int32_t> identityIndexes(int32_t count) {
    std::vector<int32_t> indexes(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) indexes[size_t(i)] = i;
    return indexes;
}

// Handlers of its own, so the conversion needs neither the toolkit's handler list nor
// its start-up, and no thread changes that list. Returns why the PNG was not written,
// or an empty text. The BMP goes once the PNG is complete on disk, or once the PNG has
// failed: a full disk keeps no intermediate file.
std::string convertOne(const std::string& bitmapPath, const std::string& imagePath) {
    std::ifstream file(bitmapPath, std::ios::binary);
    if (!file) return "";
    std::vector<char> bitmap((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    wxMemoryInputStream in(bitmap.data(), bitmap.size());
    wxImage image;
    wxBMPHandler bmp;
    wxMemoryOutputStream out;
    wxPNGHandler png;
    std::string problem;
    if (!bmp.LoadFile(&image, in, false)) {
        problem = "its capture " + bitmapPath + " does not decode";
    } else if (!png.SaveFile(&image, out, false)) {
        problem = "the capture cannot be encoded";
    } else {
        std::vector<uint8_t> encoded(out.GetSize());
        out.CopyTo(encoded.data(), encoded.size());
        writeFileReplacing(imagePath, encoded.data(), encoded.size(), problem);
    }
    std::remove(bitmapPath.c_str());
    return problem;
}

}  // namespace

std::string formatScreenName(const std::string& timeText, uint32_t frame) {
    char text[24];
    std::snprintf(text, sizeof text, "X%013" PRIu32, frame);
    return timeText + text;
}

std::string currentScreenName() {
    // Called at a frame end, when the PPU is caught up.
    return formatScreenName(localTimeText("%Y%m%d%H%M%S"), gPpu ? gPpu->frameCounter : 0);
}

std::vector<int32_t> nearestSourceIndexes(int32_t outputCount, int32_t sourceCount) {
    std::vector<int32_t> indexes(static_cast<size_t>(outputCount));
    for (int32_t i = 0; i < outputCount; ++i)
        indexes[size_t(i)] = static_cast<int32_t>(int64_t(i) * sourceCount / outputCount);
    return indexes;
}

void video::captureScreen(bool resample) {
    singleCaptureRequest = false;
    if (!drawnWindow(*this)) return;
    const std::string folder = gLinks.programFolder + "/screen";
    createFolder(folder);
    // Continuous capture, the one that resamples, would log a failure every few frames.
    saveScreenImage(folder + "/" + currentScreenName() + ".png", resample, resample);
}

void video::logCaptureFailure(const std::string& path, const std::string& problem, bool oncePerGame) {
    {
        std::lock_guard<std::mutex> hold(pendingConversionsLock);
        if (oncePerGame && continuousFailureLogged) return;
        if (oncePerGame) continuousFailureLogged = true;
    }
    writeLog(failedWriteLine(path, problem));
}

void video::saveScreenImage(const std::string& path, bool resample, bool oncePerGame) {
    SDL_Window* shown = drawnWindow(*this);
    if (!shown) return;
    // The drawable, not the size setting: the Video page or the window manager may
    // have changed the window since the game started.
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(shown, &width, &height);
    if (width <= 0 || height <= 0) return;
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(size_t(width) * size_t(height) * 3);
    } catch (const std::bad_alloc&) {
        return;
    }
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);  // rows without padding, whatever the width
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);

    const int32_t outWidth = resample ? consoleWidth : width;
    const int32_t outHeight = resample ? consoleHeight : height;
    const std::vector<int32_t> rows = resample ? nearestSourceIndexes(outHeight, height) : identityIndexes(height);
    const std::vector<int32_t> columns = resample ? nearestSourceIndexes(outWidth, width) : identityIndexes(width);
    SDL_Surface* surface = SDL_CreateRGBSurface(0, outWidth, outHeight, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    if (!surface) return;
    // The read-back runs bottom row first; the surface runs from the top.
    for (int32_t i = 0; i < outHeight; ++i) {
        const uint8_t* source = pixels.data() + size_t(rows[size_t(i)]) * size_t(width) * 3;
        uint8_t* target = static_cast<uint8_t*>(surface->pixels) + size_t(outHeight - 1 - i) * size_t(surface->pitch);
        for (int32_t c = 0; c < outWidth; ++c) {
            const uint8_t* p = source + size_t(columns[size_t(c)]) * 3;
            target[3 * c] = p[0];
            target[3 * c + 1] = p[1];
            target[3 * c + 2] = p[2];
        }
    }
    // Every capture has a BMP of its own: two captures of one paused frame share the
    // PNG name, and neither may overwrite or delete the other's intermediate file.
    const std::string bitmapPath = path + "." + std::to_string(++captureCount) + ".bmp";
    // SDL's own message names no reason; the C library's errno does.
    errno = 0;
    const bool written = SDL_SaveBMP(surface, bitmapPath.c_str()) == 0;
    const int error = errno;
    SDL_FreeSurface(surface);
    if (!written) {
        std::remove(bitmapPath.c_str());
        logCaptureFailure(bitmapPath, error ? systemReason(error) : SDL_GetError(),
                          oncePerGame);
        return;
    }

    bool start;
    {
        std::lock_guard<std::mutex> hold(pendingConversionsLock);
        pendingConversions.push_back({path, bitmapPath, oncePerGame});
        // A running converter takes this one too before it stops.
        start = !converterRunning;
        converterRunning = true;
    }
    if (!start) return;
    if (converter.joinable()) converter.join();  // it has emptied the queue and is ending
    try {
        converter = std::thread(&video::convertScreenImages, this);
    } catch (const std::system_error&) {
        // No thread: the queue waits for the next capture or for finishConversions.
        std::lock_guard<std::mutex> hold(pendingConversionsLock);
        converterRunning = false;
    }
}

void video::convertScreenImages() {
    // A worker thread must not open the toolkit's message box.
    wxLogNull quiet;
    for (;;) {
        pendingConversion next;
        {
            std::lock_guard<std::mutex> hold(pendingConversionsLock);
            if (pendingConversions.empty()) {
                converterRunning = false;
                return;
            }
            next = pendingConversions.back();
            pendingConversions.pop_back();
        }
        const std::string problem = convertOne(next.bitmapPath, next.imagePath);
        if (!problem.empty()) logCaptureFailure(next.imagePath, problem, next.oncePerGame);
    }
}

void video::finishConversions() {
    if (converter.joinable()) converter.join();
    {
        std::lock_guard<std::mutex> hold(pendingConversionsLock);
        if (pendingConversions.empty()) return;
        converterRunning = true;
    }
    convertScreenImages();
}

void video::runFrameTriggers() {
    if (singleCaptureRequest && !continuousCapture) captureScreen(false);
    if (recordMode == 0 || generateDataRequest) {
        if (!frameNewTiles.empty()) writeEditorData();
        generateDataRequest = false;
    }
    // A paused game draws its frame again and again: it counts at its first showing.
    const bool newFrame = !gPpu || gPpu->frameCounter != continuousCountedFrame;
    if (continuousCapture && newFrame) {
        if (gPpu) continuousCountedFrame = gPpu->frameCounter;
        continuousFrameCount += 1;
        if (continuousFrameCount >= captureRate) {
            continuousFrameCount = 0;
            captureScreen(true);
        }
    }
}
