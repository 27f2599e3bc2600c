/*
 * Builds the two call tables, each in the field order of mixerCalls.
 */
#include "audio/mixerCalls.h"

#include <SDL_mixer.h>

mixerCalls sdlMixerCalls() {
    return {Mix_PlayChannelTimed, Mix_HaltChannel, Mix_Pause,  Mix_Resume,
            Mix_GroupAvailable,   Mix_Playing,     Mix_Paused, Mix_AllocateChannels,
            Mix_GetChunk};
}

mixerCalls closedMixerCalls() {
    // Each call here reports failure or nothing: no channel plays, none is free and none exists.
    return {[](int, Mix_Chunk*, int, int) { return -1; },
            [](int) { return 0; },
            [](int) {},
            [](int) {},
            [](int) { return -1; },
            [](int) { return 0; },
            [](int) { return 0; },
            [](int) { return 0; },
            [](int) -> Mix_Chunk* { return nullptr; }};
}
