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
        settingsSnapshot s{};
        for (int i = 0; i < 24; ++i) s.scancodes[i] = gInput->bindings[i].scancode;
        s.screenSizeMode = gVideo->screenSizeMode;
        s.customWidth = gVideo->customWidth;
        s.customHeight = gVideo->customHeight;
        s.captureRate = gVideo->captureRate;
        s.videoUsePack = gVideo->usePack;
        s.ignoreEdgeTiles = gVideo->ignoreEdgeTiles;
        s.chrRamMatch = gVideo->chrRamMatch;
        s.recordMode = gVideo->recordMode;
        s.audioUsePack = gAudio->usePack;
        s.gamePath = gConfig->gamePath;
        s.settingsVersion = gConfig->settingsVersion;
        return s;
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
