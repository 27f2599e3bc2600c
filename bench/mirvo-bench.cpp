// Headless speed measurement: runs a ROM through the game's emulation pass with no
// window and no sound device and prints one line of figures. --picture cache (in builds
// with the GUI) feeds the game window's hooks and tile cache, with the ROM's graphics
// pack when it has one, into the video object's CPU-side arrays: no window, no OpenGL.

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/apu.h"
#include "core/cartridge.h"
#include "core/coreScope.h"
#include "core/cpu.h"
#include "core/emulation.h"
#include "core/globals.h"
#include "core/input.h"
#include "core/ppu.h"
#include "core/renderer.h"
#include "core/softwarePicture.h"
#include "core/sysMemory.h"
#ifdef MIRVO_BENCH_CACHE
#include "video/video.h"
#endif

namespace {

constexpr int badInput = 3;
// Every pass moves the CPU on, so a frame takes some 30,000 passes; the limit keeps a
// fault that stopped the CPU from hanging the run.
constexpr uint64_t maxPassesPerFrame = 20000000;

#ifdef MIRVO_BENCH_CACHE
constexpr const char* usageLine = "usage: mirvo-bench [--picture none|software|cache] ROM FRAMES";
#else
constexpr const char* usageLine = "usage: mirvo-bench [--picture none|software] ROM FRAMES";
#endif

struct benchOptions {
    bool softwarePicture = false;
    bool tileCache = false;
    std::string romPath;
    uint32_t frames = 0;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "mirvo-bench: %s\n", message.c_str());
    return badInput;
}

bool parseFrames(const char* text, uint32_t& frames) {
    if (!*text || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || n == 0 || n > UINT32_MAX) return false;
    frames = static_cast<uint32_t>(n);
    return true;
}

// Empty on success, else what is wrong with the arguments.
std::string parseOptions(int argc, char** argv, benchOptions& options) {
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "--picture") == 0) {
        if (i + 1 >= argc) return "--picture needs a value (none, software or cache)";
        const std::string kind = argv[i + 1];
        if (kind == "software") options.softwarePicture = true;
        else if (kind == "cache") options.tileCache = true;
        else if (kind != "none") return "bad --picture value (want none, software or cache): " + kind;
        i += 2;
    }
#ifndef MIRVO_BENCH_CACHE
    if (options.tileCache) return "this mirvo-bench has no tile cache (built without the GUI)";
#endif
    if (argc - i != 2) return usageLine;
    options.romPath = argv[i];
    if (!parseFrames(argv[i + 1], options.frames)) return std::string("bad frame count: ") + argv[i + 1];
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    benchOptions options;
    const std::string problem = parseOptions(argc, argv, options);
    if (!problem.empty()) return fail(problem);

    coreScope console;
    if (!console.load(options.romPath))
        return fail("ROM does not load (missing, not iNES, truncated or unsupported mapper): " + options.romPath);

    std::unique_ptr<softwarePicture> picture;
    std::vector<uint32_t> pixels;
    if (options.softwarePicture) {
        picture = std::make_unique<softwarePicture>();
        pixels.assign(softwarePicture::width * softwarePicture::height, 0);
        gRenderer = picture.get();
    }

#ifdef MIRVO_BENCH_CACHE
    // The CPU side of a game start: the pack read, the cache empty, nothing recorded.
    std::unique_ptr<video> cache;
    if (options.tileCache) {
        cache = std::make_unique<video>();
        cache->recordMode = 2;
        cache->tileIdCount = tileIdCountOf(console.cart);
        cache->resetSightings();
        cache->loadPack();
        cache->emptyTileCache();
        gRenderer = cache.get();
    }
#endif

    createGameObjects();
    resetGameObjects();

    uint32_t frames = 0;
    uint64_t passes = 0;
    bool stalled = false;
    const auto start = std::chrono::steady_clock::now();
    while (frames < options.frames) {
        cpuStep();
        if (gPpu->frameComplete) {
            // The software picture is drawn once per frame, as the game window would be.
            if (picture) picture->compose(pixels.data());
#ifdef MIRVO_BENCH_CACHE
            if (cache) cache->prepareFrame();
#endif
            frameEnd();
            ++frames;
            passes = 0;
        } else if (++passes > maxPassesPerFrame) {
            stalled = true;
            break;
        }
        irqStep();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    destroyGameObjects();
    gRenderer = nullptr;

    if (stalled) return fail("the CPU stopped advancing at frame " + std::to_string(frames + 1));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("frames=%u seconds=%.3f fps=%.1f peak_kb=%ld\n", frames, seconds,
                seconds > 0 ? frames / seconds : 0.0, usage.ru_maxrss);
    return 0;
}
