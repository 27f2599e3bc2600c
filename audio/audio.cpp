#include "audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "audio/outputHook.h"
#include "core/apu.h"
#include "core/cartridge.h"
#include "core/coreLinks.h"
#include "core/globals.h"

audio* gAudio = nullptr;

namespace {

constexpr int mixerChannels = 2;
constexpr int mixerChunkFrames = 1024;

bool mixerOpen() { return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0; }

}  // namespace

audio::audio() = default;

audio::~audio() { stop(); }

void audio::start() {
    // Whatever the last game left open is closed first, so the device really reopens.
    stop();
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // No changes allowed: the hook writes this format, whatever the device takes.
    const bool opened =
        Mix_OpenAudioDevice(outputSampleRate, AUDIO_U16LSB, mixerChannels, mixerChunkFrames, nullptr, 0) == 0;
    // Before the hook is installed, so it never sees the values change.
    if (gApu) prepareApuOutput(*gApu, outputSampleRate);
    currentTrack = -1;
    currentChannel = -1;
    channelFinished = false;
    if (opened) {
        mixer = sdlMixerCalls();
        Mix_ChannelFinished(onChannelFinished);
        Mix_HookMusic(audioOutputHook, &silenced);
    }
    loadChunks(gCartridge ? gCartridge->getPackFolder() : std::string());
    gLinks.channelFinished = &channelFinished;
}

void audio::stop() {
    if (gLinks.channelFinished == &channelFinished) gLinks.channelFinished = nullptr;
    if (mixerOpen()) {
        // Both take the mixer's lock: once they return, neither callback runs again.
        Mix_HookMusic(nullptr, nullptr);
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    mixer = closedMixerCalls();
    freeChunks();
    // Every open counts; the device closes with the last close.
    while (mixerOpen()) Mix_CloseAudio();
    Mix_Quit();
    currentTrack = -1;
    currentChannel = -1;
    channelFinished = false;
    silenced = false;
    silencedChannels.clear();
}

void audio::loadChunks(const std::string& packFolder) {
    freeChunks();
    for (const std::string& name : audioFiles) {
        SDL_RWops* stream = SDL_RWFromFile((packFolder + "/" + name).c_str(), "rb");
        chunks.push_back(stream ? Mix_LoadWAV_RW(stream, 1) : nullptr);
    }
}

void audio::freeChunks() {
    for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
    chunks.clear();
}

void audio::setSilenced(bool silent) {
    if (silenced.load() == silent) return;
    silenced.store(silent, std::memory_order_release);
    if (silent) {
        const int count = mixer.channelCount(-1);
        for (int channel = 0; channel < count; ++channel)
            if (mixer.playing(channel) && !mixer.paused(channel)) {
                mixer.pause(channel);
                silencedChannels.push_back(channel);
            }
        return;
    }
    // Channels a rule had paused stay paused.
    for (int channel : silencedChannels) mixer.resume(channel);
    silencedChannels.clear();
}

void onChannelFinished(int) {
    if (gAudio) gAudio->channelFinished.store(true);
}
