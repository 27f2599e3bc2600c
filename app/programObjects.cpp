#include "app/programObjects.h"

#include <SDL.h>

#include "app/config.h"
#include "app/sessionOutputs.h"
#include "audio/audio.h"
#include "base/log.h"
#include "core/cartridge.h"
#include "core/globals.h"
#include "core/input.h"
#include "core/sdlStart.h"
#include "core/sysMemory.h"
#include "video/video.h"

bool createProgramObjects(const std::string& programFolder) {
    std::string audioProblem;
    if (!startSdl(audioProblem)) return false;
    gInput = new input;
    gVideo = new video;
    gAudio = new audio;
    gCartridge = new cartridge;
    gSysMemory = new sysMemory{};
    // Last: its settings lines write into input, video and audio.
    gConfig = new config(programFolder);
    SDL_Quit();
    // Once config exists, which names the log file.
    if (!audioProblem.empty()) writeLog("No sound device, games run silent: " + audioProblem);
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
