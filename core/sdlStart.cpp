/*
 * Starts SDL with all four subsystems, falling back to every subsystem but audio and keeping the
 * first failure's reason.
 */
#include "core/sdlStart.h"

#include <SDL.h>

namespace {
constexpr Uint32 sdlSubsystems = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
static_assert(sdlSubsystems == 0x231, "timer, audio, video and joystick");
}  // namespace

bool startSdl(std::string& audioProblem) {
    audioProblem.clear();
    if (SDL_Init(sdlSubsystems) == 0) return true;
    // Saved before the retry can overwrite SDL's error.
    const std::string problem = SDL_GetError();
    if (SDL_Init(sdlSubsystems & ~SDL_INIT_AUDIO) != 0) return false;
    audioProblem = problem;
    return true;
}
