#include "app/programObjects.h"

#include <SDL.h>

#include "app/config.h"
#include "app/sessionOutputs.h"
#include "audio/audio.h"
#include "core/cartridge.h"
#include "core/globals.h"
#include "core/input.h"
#include "core/sysMemory.h"
#include "video/video.h"

namespace {
constexpr Uint32 sdlSubsystems = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
static_assert(sdlSubsystems == 0x231, "timer, audio, video and joystick");
}  // namespace

bool createProgramObjects(const std::string& programFolder) {
    if (SDL_Init(sdlSubsystems) < 0) return false;
    gInput = new input;
    gVideo = new video;
    gAudio = new audio;
    gCartridge = new cartridge;
    gSysMemory = new sysMemory{};
    // Last: its settings lines write into input, video and audio.
    gConfig = new config(programFolder);
    SDL_Quit();
    connectSessionOutputs();
    return true;
}

void destroyProgramObjects() {
    disconnectSessionOutputs();
    // Config first: the settings file must see the other objects as they are at exit.
    delete gConfig;
    gConfig = nullptr;
    delete gInput;
    gInput = nullptr;
    delete gAudio;
    gAudio = nullptr;
    delete gVideo;
    gVideo = nullptr;
    if (gCartridge) gCartridge->unload();
    delete gCartridge;
    gCartridge = nullptr;
    delete gSysMemory;
    gSysMemory = nullptr;
}
