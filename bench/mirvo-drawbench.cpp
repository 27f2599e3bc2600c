// Game-window speed measurement: runs a ROM through the emulation pass into the real
// video object in a window of the given size, unpaced, and prints the milliseconds per
// frame spent emulating (with the hooks and tile lookups) and drawing (clear, the three
// passes, swap, each frame finished before the clock stops).

#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/coreScope.h"
#include "core/emulation.h"
#include "core/globals.h"
#include "core/input.h"
#include "core/ppu.h"
#include "core/sysMemory.h"
#include "tools/romtest/glPicture.h"
#include "video/video.h"

namespace {

constexpr int badInput = 3;
constexpr uint64_t maxPassesPerFrame = 20000000;
constexpr const char* usage = "usage: mirvo-drawbench [--size WxH] ROM FRAMES";

int fail(const std::string& message) {
    std::fprintf(stderr, "mirvo-drawbench: %s\n", message.c_str());
    return badInput;
}

using benchClock = std::chrono::steady_clock;

double millisecondsSince(benchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(benchClock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // The size is read only when --size comes first and has a value after it; each side is capped
    // at 4096.
    int width = 512, height = 480, i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "--size") == 0) {
        if (std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2 || width < 1 || height < 1 || width > 4096 ||
            height > 4096)
            return fail(std::string("bad size: ") + argv[i + 1]);
        i += 2;
    }
    if (argc - i != 2) return fail(usage);
    const std::string romPath = argv[i];
    char* end = nullptr;
    const long frames = std::strtol(argv[i + 1], &end, 10);
    // For an empty argument strtol returns 0 with end at the terminator, so the test frames < 1
    // rejects it along with negatives and zero.
    if (*end != '\0' || frames < 1) return fail(std::string("bad frame count: ") + argv[i + 1]);

    coreScope console;
    if (!console.load(romPath)) return fail("ROM does not load: " + romPath);

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("SDL's video: ") + SDL_GetError());
    auto v = std::make_unique<video>();
    setUnpacedBareWindow(*v, width, height);
    createGameObjects();
    v->beginSession();
    // A session that opened no window or built no background program ends the run with status 3
    // before any frame is emulated.
    if (!v->windowOpen || !v->bgProgram) return fail("no game window with its shaders (is there a display?)");
    resetGameObjects();

    // Emulation time runs from the previous frame's restart of the clock to frameComplete, so it
    // includes the hooks and tile lookups.
    double emulating = 0, drawing = 0, slowest = 0;
    auto frameStart = benchClock::now();
    uint64_t passes = 0;
    for (long drawn = 0; drawn < frames;) {
        cpuStep();
        if (gPpu->frameComplete) {
            emulating += millisecondsSince(frameStart);
            const auto drawStart = benchClock::now();
            v->drawFrame();
            // Without waiting for the GPU, the time would only measure queuing the commands, not
            // drawing them.
            glFinish();
            const double ms = millisecondsSince(drawStart);
            drawing += ms;
            slowest = std::max(slowest, ms);
            // Runs after the draw clock stops and before frameStart is reset, so it counts toward
            // neither figure.
            v->prepareFrame();
            frameEnd();
            ++drawn;
            passes = 0;
            frameStart = benchClock::now();
        } else if (++passes > maxPassesPerFrame) {
            return fail("the CPU stopped advancing");
        }
        irqStep();
    }
    // Both times are averages per frame, and the slowest draw is the single longest one.
    std::printf("frames=%ld size=%dx%d emulate_ms=%.3f draw_ms=%.3f slowest_draw_ms=%.3f\n", frames, width, height,
                emulating / frames, drawing / frames, slowest);

    // The session ends before the game objects are destroyed, and the video object is released
    // before SDL's video subsystem quits.
    v->endSession();
    destroyGameObjects();
    v.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
