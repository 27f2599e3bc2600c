/*
 * Synthesises a MIDI file into a mixer chunk with a FluidSynth instance made for each call. The
 * file's bytes go to a player, which is rendered in stereo blocks into a pcmOutput until it stops
 * playing or the time bound is met. The synthesiser class owns the settings, synth and player
 * together, and a null player marks any failure in building them.
 */
#include "audio/midiSynth.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "audio/pcmOutput.h"
#include "audio/synthesisBound.h"
#include "core/apu.h"
#include "core/fileRead.h"

namespace {

// The mixer renders a synthesiser's output in blocks of its device buffer.
constexpr int blockFrames = 1024;

// A synthesiser with its settings, the mixer's soundfonts and a player.
class synthesiser {
public:
    synthesiser() {
        // FluidSynth builds the tables all synthesisers share at its first one, without
        // making the others wait: that one is made alone, first.
        static std::once_flag tablesBuilt;
        // Making and dropping one synth under call_once means later constructors, on any thread,
        // find the shared tables already built.
        std::call_once(tablesBuilt, [] {
            fluid_settings_t* first = new_fluid_settings();
            if (first) delete_fluid_synth(new_fluid_synth(first));
            delete_fluid_settings(first);
        });
        settings = new_fluid_settings();
        if (!settings) return;
        fluid_settings_setnum(settings, "synth.sample-rate", outputSampleRate);
        synth = new_fluid_synth(settings);
        // The player is made only after both the synth and Mix_EachSoundFont succeed, so a null
        // player covers every earlier failure.
        if (!synth || !Mix_EachSoundFont(loadSoundFont, synth)) return;
        player = new_fluid_player(synth);
    }
    ~synthesiser() {
        // These are freed in reverse order of creation, since the player uses the synth and the
        // synth uses its settings.
        if (player) delete_fluid_player(player);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
    synthesiser(const synthesiser&) = delete;
    synthesiser& operator=(const synthesiser&) = delete;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;

private:
    static int SDLCALL loadSoundFont(const char* path, void* synth) {
        return fluid_synth_sfload(static_cast<fluid_synth_t*>(synth), path, 1) != FLUID_FAILED;
    }
};

}  // namespace

Mix_Chunk* synthesiseMidi(std::FILE* file, size_t expectedBytes, size_t largestBlock, bool& reached,
                          std::string& refusal, std::string& note) {
    reached = false;
    const uint64_t size = fileSize(file);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(size, largestBlock)));
    // A file longer than largestBlock is read only up to that bound, so the count read differs
    // from size and null comes back with neither reached nor refusal set.
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file) != size) return nullptr;
    synthesiser synth;
    if (!synth.player) {
        refusal = "no soundfont for MIDI files loads";
        return nullptr;
    }
    // A loop count of 1 plays the file once through.
    if (fluid_player_add_mem(synth.player, bytes.data(), bytes.size()) != FLUID_OK ||
        fluid_player_set_loop(synth.player, 1) != FLUID_OK || fluid_player_play(synth.player) != FLUID_OK)
        return nullptr;
    bytes = {};
    pcmOutput out(expectedBytes, largestBlock);
    std::vector<int16_t> block(2 * blockFrames);
    // Integer division rounds the block bound down, so the cut falls at most one block before
    // mostSynthesisedSeconds.
    const uint64_t mostBlocks = uint64_t(mostSynthesisedSeconds) * outputSampleRate / blockFrames;
    uint64_t blocks = 0;
    for (; fluid_player_get_status(synth.player) == FLUID_PLAYER_PLAYING; ++blocks) {
        if (blocks == mostBlocks) {
            note = synthesisCut();
            break;
        }
        // Left samples go to the even positions and right samples to the odd positions of the one
        // block, giving interleaved stereo.
        if (fluid_synth_write_s16(synth.synth, blockFrames, block.data(), 0, 2, block.data(), 1, 2) != FLUID_OK ||
            !out.put(AUDIO_S16SYS, 2, outputSampleRate, block.data(), block.size() * sizeof(int16_t))) {
            // This tells the chunk buffer's bound apart from any other failure.
            reached = out.full();
            return nullptr;
        }
    }
    Mix_Chunk* chunk = out.finish();
    reached = out.full();
    return chunk;
}
