#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audioRule.h"
#include "audio/mixerCalls.h"

struct Mix_Chunk;

// The audio object: the mixer, the sound unit's hook, the audio pack and the state its
// rule engine shares with the sound unit. One for the whole run; the mixer is open
// only between start and stop, once per game.
class audio {
public:
    audio();
    ~audio();
    audio(const audio&) = delete;
    audio& operator=(const audio&) = delete;

    std::vector<audioRule> rules;          // scan order
    std::vector<std::string> audioFiles;   // relative to the pack folder; a rule's fileIndex
    bool usePack = true;
    int16_t currentTrack = -1;             // file index of the track last started, -1 none
    std::vector<Mix_Chunk*> chunks;        // one per audioFiles entry while a game runs; null where loading failed
    int32_t currentChannel = -1;           // channel of currentTrack, -1 none
    std::atomic<bool> channelFinished{false};  // written on the mixer's thread

    // The channel calls; start and stop choose SDL_mixer's or the closed mixer's.
    mixerCalls mixer = closedMixerCalls();

    // Game start, once the game objects exist and the ROM is loaded: opens the mixer,
    // prepares gApu's output values, installs the music hook, loads the chunks and
    // points gLinks at this object.
    void start();
    // Game end, before SDL_Quit and before the game objects are deleted: removes the
    // hook and the links, halts every channel, frees the chunks and closes the mixer
    // until it reports closed. Safe to call at any time, also twice or without start.
    void stop();

    // While set, the hook outputs silence and every channel that was playing is paused;
    // clearing it resumes exactly those channels. For the main loop while the game is
    // paused or stalled; call on the GUI thread. stop clears it.
    void setSilenced(bool silent);
    bool isSilenced() const { return silenced.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> silenced{false};     // read by the hook on the mixer's thread
    std::vector<int> silencedChannels;     // paused by setSilenced, resumed when it clears

    void loadChunks(const std::string& packFolder);
    void freeChunks();
};

extern audio* gAudio;

// The mixer's channel-finished callback, on the mixer's thread.
void onChannelFinished(int channel);
