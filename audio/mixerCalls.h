#pragma once

struct Mix_Chunk;

// The mixer's channel calls that the rule engine and the silencing make, as one table:
// SDL_mixer's own while the mixer is open, calls that do nothing while it is closed
// (SDL_mixer's channel calls use its channel table, which a close frees), or a
// recording fake in tests.
struct mixerCalls {
    int (*playChannel)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*haltChannel)(int channel);
    void (*pause)(int channel);
    void (*resume)(int channel);
    int (*freeChannel)(int tag);   // first channel that plays nothing, -1 for none
    int (*playing)(int channel);     // paused channels count as playing
    int (*paused)(int channel);
    int (*channelCount)(int count);  // called with -1: the number of channels
    Mix_Chunk* (*chunkOf)(int channel);  // the chunk the channel last played, or null
};

mixerCalls sdlMixerCalls();
mixerCalls closedMixerCalls();
