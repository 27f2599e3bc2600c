#pragma once
// Every field the settings file carries, to compare whole states at once (tests and
// the settings fuzz harness).

#include <cstdint>
#include <string>

#include "app/config.h"
#include "audio/audio.h"
#include "core/globals.h"
#include "core/input.h"
#include "video/video.h"

struct settingsSnapshot {
    int32_t scancodes[24];
    int32_t screenSizeMode, customWidth, customHeight, captureRate;
    bool videoUsePack, ignoreEdgeTiles, chrRamMatch, audioUsePack;
    uint8_t recordMode;
    std::string gamePath;
    int32_t settingsVersion;

    static settingsSnapshot take() {
        settingsSnapshot s = of(*gInput, *gVideo, *gAudio);
        s.gamePath = gConfig->gamePath;
        s.settingsVersion = gConfig->settingsVersion;
        return s;
    }
    // The fields the three objects hold (no game path, version 0).
    static settingsSnapshot of(const input& pads, const video& picture, const audio& sound) {
        settingsSnapshot s{};
        for (int i = 0; i < 24; ++i) s.scancodes[i] = pads.bindings[i].scancode;
        s.screenSizeMode = picture.screenSizeMode;
        s.customWidth = picture.customWidth;
        s.customHeight = picture.customHeight;
        s.captureRate = picture.captureRate;
        s.videoUsePack = picture.usePack;
        s.ignoreEdgeTiles = picture.ignoreEdgeTiles;
        s.chrRamMatch = picture.chrRamMatch;
        s.recordMode = picture.recordMode;
        s.audioUsePack = sound.usePack;
        return s;
    }
    // Puts the fields back into gInput, gVideo and gAudio.
    void apply() const {
        for (int i = 0; i < 24; ++i) gInput->bindings[i].scancode = scancodes[i];
        gVideo->screenSizeMode = screenSizeMode;
        gVideo->customWidth = customWidth;
        gVideo->customHeight = customHeight;
        gVideo->captureRate = captureRate;
        gVideo->usePack = videoUsePack;
        gVideo->ignoreEdgeTiles = ignoreEdgeTiles;
        gVideo->chrRamMatch = chrRamMatch;
        gVideo->recordMode = recordMode;
        gAudio->usePack = audioUsePack;
    }
    // The settings themselves; the version only tells the reader how to read them.
    bool sameSettings(const settingsSnapshot& o) const {
        for (int i = 0; i < 24; ++i)
            if (scancodes[i] != o.scancodes[i]) return false;
        return screenSizeMode == o.screenSizeMode && customWidth == o.customWidth &&
               customHeight == o.customHeight && captureRate == o.captureRate &&
               videoUsePack == o.videoUsePack && ignoreEdgeTiles == o.ignoreEdgeTiles &&
               chrRamMatch == o.chrRamMatch && recordMode == o.recordMode && audioUsePack == o.audioUsePack &&
               gamePath == o.gamePath;
    }
    bool operator==(const settingsSnapshot& o) const {
        return sameSettings(o) && settingsVersion == o.settingsVersion;
    }
};
