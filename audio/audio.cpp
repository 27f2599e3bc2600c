#include "audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "audio/decodeLimit.h"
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

uint8_t ramWriteLink(uint16_t address, uint8_t value) { return gAudio ? gAudio->onRamWrite(address, value) : value; }

void resumeTrackLink() {
    if (gAudio) gAudio->resumeTrack();
}

// The game ends in silence: the hook fades the sound out before it is removed. A device
// that has stopped asking for sound is waited for a few buffers at most.
void fadeOut(std::atomic<bool>& silenced) {
    constexpr int waitMilliseconds = 200;
    forgetOutputQuiet();
    silenced.store(true, std::memory_order_release);
    for (int waited = 0; waited < waitMilliseconds && !outputQuiet(); ++waited) SDL_Delay(1);
}

}  // namespace

audio::audio() = default;

audio::~audio() { stop(); }

void audio::start() {
    // Whatever the last game left open is closed first, so the device really reopens;
    // this also resets the track, its channel and both flags.
    stop();
    installDecodeLimit();
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Before the hook is installed, so it never sees the values change.
    if (gApu) prepareApuOutput(*gApu, outputSampleRate);
    // Installed before the device opens, so its first buffer is already the console's
    // silence, not the mixer's fill a little above it.
    Mix_HookMusic(audioOutputHook, &silenced);
    // No changes allowed: the hook writes this format, whatever the device takes.
    const bool opened =
        Mix_OpenAudioDevice(outputSampleRate, AUDIO_U16LSB, mixerChannels, mixerChunkFrames, nullptr, 0) == 0;
    if (opened) {
        // The frame ends feed the device from now on; only the emulation thread reads it.
        if (gApu) gApu->output.feedsDevice = true;
        mixer = sdlMixerCalls();
        Mix_ChannelFinished(onChannelFinished);
    } else {
        Mix_HookMusic(nullptr, nullptr);
    }
    const std::string folder = packFolder();
    if (folder != rulesFolder) {
        rules.clear();
        audioFiles.clear();
    }
    loadPack();
    loadChunks(folder);
    gLinks.channelFinished = &channelFinished;
    gLinks.resumeTrack = resumeTrackLink;
    gLinks.onRamWrite = ramWriteLink;
}

void audio::stop() {
    if (gLinks.channelFinished == &channelFinished) gLinks.channelFinished = nullptr;
    if (gLinks.resumeTrack == resumeTrackLink) gLinks.resumeTrack = nullptr;
    if (gLinks.onRamWrite == ramWriteLink) gLinks.onRamWrite = nullptr;
    if (mixerOpen()) {
        fadeOut(silenced);
        // Both take the mixer's lock: once they return, neither callback runs again.
        Mix_HookMusic(nullptr, nullptr);
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    mixer = closedMixerCalls();
    if (gApu) gApu->output.feedsDevice = false;
    freeChunks();
    // Every open counts; the device closes with the last close.
    while (mixerOpen()) Mix_CloseAudio();
    Mix_Quit();
    currentTrack = -1;
    currentChannel = -1;
    channelFinished = false;
    returningChannel = -1;
    silenced = false;
    silencedChannels.clear();
}

void audio::setSilenced(bool silent) {
    if (silenced.load() == silent) return;
    silenced.store(silent, std::memory_order_release);
    if (silent) {
        const int count = mixer.channelCount(-1);
        for (int channel = 0; channel < count; ++channel)
            if (mixer.playing(channel) && !mixer.paused(channel)) {
                mixer.pause(channel);
                holdForSilence(channel);
            }
        return;
    }
    // Channels a rule had paused stay paused.
    for (int channel : silencedChannels) mixer.resume(channel);
    silencedChannels.clear();
}

void audio::holdForSilence(int32_t channel) {
    if (std::find(silencedChannels.begin(), silencedChannels.end(), channel) == silencedChannels.end())
        silencedChannels.push_back(channel);
}

void onChannelFinished(int channel) {
    if (gAudio && channel == gAudio->returningChannel.load()) gAudio->channelFinished.store(true);
}
