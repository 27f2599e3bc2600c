/*
 * Command-line front end: it parses an optional frame limit and a ROM path, starts the program
 * objects, loads the ROM and runs a game session until it returns. The options have a fixed order:
 * --frames, when given, must come first. Each failure writes one line to err and returns failed,
 * destroying the program objects if they were already created.
 */
#include "tools/play/launcher.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>

#include "app/programObjects.h"
#include "base/platform.h"
#include "core/cartridge.h"
#include "core/gameSession.h"
#include "core/globals.h"

namespace {

constexpr int failed = 3;
constexpr const char* usage = "usage: mirvo-play [--frames N] ROM";

bool parseFrames(const std::string& text, uint32_t& frames) {
    // A leading digit is required, so strtoull never sees a sign or spaces. "0", "12x" and values
    // above UINT32_MAX are refused; "4294967295" is accepted.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n == 0 || n > UINT32_MAX) return false;
    frames = static_cast<uint32_t>(n);
    return true;
}

}  // namespace

std::string parsePlayOptions(int argc, const char* const* argv, playOptions& options) {
    int i = 1;
    if (i < argc && std::string(argv[i]) == "--frames") {
        if (i + 1 >= argc) return "--frames needs a value";
        if (!parseFrames(argv[i + 1], options.frames)) return std::string("bad frame count: ") + argv[i + 1];
        i += 2;
    }
    // Exactly one argument must remain; for example, "--frames 10 a.nes b.nes" leaves two and
    // returns the usage.
    if (argc - i != 1) return usage;
    options.romPath = argv[i];
    if (options.romPath.empty() || options.romPath[0] == '-') return usage;
    return "";
}

int playMain(int argc, const char* const* argv, const std::string& programFolder, std::ostream& err) {
    playOptions options;
    const std::string problem = parsePlayOptions(argc, argv, options);
    if (!problem.empty()) {
        err << "mirvo-play: " << problem << "\n";
        return failed;
    }
    if (!createProgramObjects(programFolder)) {
        err << "mirvo-play: SDL does not start: " << SDL_GetError() << "\n";
        return failed;
    }
    // Absolute, as the main window loads it: the settings file keeps the path for a
    // window started from any folder.
    gCartridge->loadRom(absolutePath(options.romPath));
    if (!gCartridge->loaded) {
        // The reason is copied before destroyProgramObjects, so the message no longer depends on
        // gCartridge.
        const std::string loadProblem = gCartridge->loadProblem;
        destroyProgramObjects();
        err << "mirvo-play: " << options.romPath << ": " << loadProblem << "\n";
        return failed;
    }
    gGameSession = new gameSession(sessionStart::game);
    gGameSession->frameLimit = options.frames;
    // Returns when the session ends; the objects are then destroyed and 0 is returned, whether the
    // frame limit or the game ended it.
    gGameSession->run();
    destroyProgramObjects();
    return 0;
}
