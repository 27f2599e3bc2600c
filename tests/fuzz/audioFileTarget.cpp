/*
 * Feeds arbitrary bytes to the audio pack loader as the one file a pack lists, with SDL's audio
 * driver set to dummy, and returns a problem description that stays empty when every check passes.
 * fuzzAudioFile writes audio.txt and the sound file into the pack folder of a scratch ROM path,
 * starts audio under a capped pack budget, and checks that the mixer opened and that exactly one
 * chunk came out, within the budget and holding whole frames. audioFileSeeds builds starting
 * inputs: PCM WAV files, one whose header claims more than it holds, plus Vorbis, FLAC, MP3 and
 * MIDI samples.
 */
#include <SDL_mixer.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/audioMeasure.h"
#include "core/coreScope.h"
#include "core/globals.h"
#include "tests/audio/flacFile.h"
#include "tests/audio/id3Tag.h"
#include "tests/audio/vorbisFile.h"
#include "tests/fuzz/fuzzFiles.h"
#include "tests/fuzz/fuzzTargets.h"

namespace {

// Room for some 20 seconds, so that each input stays quick.
constexpr uint64_t harnessBudget = 4 << 20;

// SDL's dummy driver for the run, the caller's driver put back after it.
class dummyDriver {
public:
    // Remembers whether the variable was set and its value, then overwrites it with dummy.
    dummyDriver() {
        const char* was = std::getenv("SDL_AUDIODRIVER");
        had = was != nullptr;
        if (had) before = was;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Puts the earlier value back, or removes the variable if it was unset, so the environment
    // ends as it began.
    ~dummyDriver() {
        if (had) setenv("SDL_AUDIODRIVER", before.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    bool had = false;
    std::string before;
};

using bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, low byte first.
void le(bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds a PCM WAVE file whose RIFF size counts the frames actually written, while the data
// chunk's size uses claimedFrames, so the two can disagree; e.g. 2 channels of 16 bits give 4-byte
// frames.
bytes wave(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, uint32_t claimedFrames) {
    const uint32_t frameBytes = channels * bits / 8;
    bytes b = {'R', 'I', 'F', 'F'};
    le(b, 36 + frames * frameBytes, 4);
    for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<uint8_t>(c));
    le(b, 16, 4);
    le(b, 1, 2);
    le(b, channels, 2);
    le(b, rate, 4);
    le(b, rate * frameBytes, 4);
    le(b, frameBytes, 2);
    le(b, bits, 2);
    for (char c : std::string("data")) b.push_back(static_cast<uint8_t>(c));
    le(b, claimedFrames * frameBytes, 4);
    // Sample bytes are i × 37 cut to 8 bits.
    for (uint32_t i = 0; i < frames * frameBytes; ++i) b.push_back(static_cast<uint8_t>(i * 37));
    return b;
}

}  // namespace

std::string fuzzAudioFile(const uint8_t* data, size_t size) {
    const dummyDriver driver;
    coreScope scope;
    // Resets the global links so that no setting from an earlier input carries over.
    gLinks = coreLinks();
    scope.cart.romPath = fuzzScratchFile("sound/game.nes");
    const std::string folder = scope.cart.getPackFolder();
    const std::string sound(reinterpret_cast<const char*>(data), size);
    // The listing names the file sound with an mp3 tag, and the fuzz bytes become that file
    // whatever they hold.
    writeFuzzFiles(folder, {{"audio.txt", "<mp3>sound\n"}, {"sound", sound}});

    audio a;
    a.packAudioLimit = harnessBudget;
    a.start();
    std::string problem;
    // Only a single chunk is examined; with any other count, chunk stays null.
    const Mix_Chunk* chunk = a.chunks.size() == 1 ? a.chunks[0] : nullptr;
    // Mix_QuerySpec returns 0 when the mixer is not open; the first failing check sets the
    // message.
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0)
        problem = "the mixer did not open";
    else if (a.chunks.size() != 1)
        problem = "the pack's one file gave " + std::to_string(a.chunks.size()) + " chunks";
    else if (chunk && chunk->alen > harnessBudget)
        problem = "a chunk of " + std::to_string(chunk->alen) + " bytes passed the budget";
    else if (chunk && chunk->alen % outputFrameBytes)
        problem = "a chunk holds part of a frame";
    // Audio stops before the return; the driver object, made first, is destroyed last and restores
    // the environment after audio and scope are gone.
    a.stop();
    return problem;
}

std::vector<std::vector<uint8_t>> audioFileSeeds() {
    std::vector<bytes> seeds = {
        wave(1, 22050, 16, 2000, 2000),
        wave(2, 8000, 8, 800, 800),
        wave(2, 48000, 16, 1000, 100000),  // its header says more than it holds
        vorbisTone(0.2, 22050, 1),
        flacSilence(2, 2 * 4096),
    };
    // MP3 frames behind a tag, and a MIDI file of one note.
    bytes mp3 = id3Tag(300);
    // Eight frames, each a four-byte header followed by 413 zero bytes.
    for (int frame = 0; frame < 8; ++frame) {
        mp3.insert(mp3.end(), {0xFF, 0xFB, 0x90, 0x00});
        mp3.insert(mp3.end(), 413, 0);
    }
    seeds.push_back(mp3);
    seeds.push_back({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
                     0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
    return seeds;
}
