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

    // The pack folder the two lists were last loaded from, saved to or edited for. At a
    // game start the lists are kept (when the game has no "audio.txt") only for this
    // folder, so one game's rules never act on another's RAM. The editor sets it when
    // it edits the lists for a loaded ROM.
    std::string rulesFolder;

    // The decoded audio one pack may hold: some 100 minutes at the output rate. A file
    // that would take the pack past it stays a null chunk, so no pack can exhaust the
    // memory; the files before it load.
    static constexpr uint64_t maxPackAudioBytes = uint64_t(1) << 30;
    uint64_t packAudioLimit = maxPackAudioBytes;

    // The channel calls; start and stop choose SDL_mixer's or the closed mixer's.
    mixerCalls mixer = closedMixerCalls();

    // Game start, once the game objects exist and the ROM is loaded: opens the mixer,
    // prepares gApu's output values, installs the music hook (which plays what the frame
    // ends mix for it), loads the pack and its chunks and points gLinks (rule engine,
    // track resume, channel flag) at this object.
    void start();
    // Game end, before SDL_Quit and before the game objects are deleted: removes the
    // hook and the links, halts every channel, frees the chunks and closes the mixer
    // until it reports closed. Safe to call at any time, also twice or without start.
    void stop();

    // While set, the hook fades the console's sound out and holds it, and every channel
    // that was playing is paused; clearing it fades the sound in and resumes exactly
    // those channels. For the main loop while the game is paused or stalled; call on the
    // GUI thread. stop clears it.
    void setSilenced(bool silent);
    bool isSilenced() const { return silenced.load(std::memory_order_relaxed); }

    // The pack folder of the ROM loaded in the cartridge; empty without a ROM path.
    std::string packFolder() const;
    // Reads "audio.txt" of the pack folder into audioFiles and rules. When it cannot be
    // opened both lists keep what they hold; either way they now belong to the folder.
    void loadPack();
    // The folder the lists are saved to and the editor copies files into: rulesFolder,
    // whatever ROM was loaded since, or the loaded ROM's pack folder while the lists
    // were never loaded or edited for one; empty while no ROM path is recorded.
    std::string rulesPackFolder() const;
    // Writes both lists to "audio.txt" of rulesPackFolder (created if missing), through
    // a temporary file; true when the file was replaced.
    bool savePack();

    // The rule engine, for every CPU write below $2000: plays what the first matching
    // rule says and returns the byte to store.
    uint8_t onRamWrite(uint16_t address, uint8_t value);
    // The sound unit's frame-sequencer point: once the channel a "Once and return to
    // previous" rule played has finished, resumes the track that rule paused.
    void resumeTrack();
    // The channel of the last "Once and return to previous" effect, -1 none. Only its
    // finish sets channelFinished.
    int32_t returnChannel() const { return returningChannel.load(); }

private:
    std::atomic<bool> silenced{false};     // read by the hook on the mixer's thread
    std::vector<int32_t> silencedChannels;  // held by the silence, resumed when it ends
    std::atomic<int32_t> returningChannel{-1};  // read by onChannelFinished

    void holdForSilence(int32_t channel);
    // One chunk per audioFiles entry from the folder, decoded on every core; a refused
    // file is logged and left null.
    void loadChunks(const std::string& folder);
    void freeChunks();
    void playback(const audioRule& rule);
    Mix_Chunk* chunkAt(int16_t fileIndex) const;
    // currentChannel while it still plays the current track's chunk, else -1.
    int32_t trackChannel() const;
    int32_t startChunk(Mix_Chunk* chunk, int loops, int channel = -1);
    void playReturning(Mix_Chunk* chunk);

    friend void onChannelFinished(int channel);
};

extern audio* gAudio;

// The mixer's channel-finished callback, on the mixer's thread (or inside a halt).
void onChannelFinished(int channel);
