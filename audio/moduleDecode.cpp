#include "audio/moduleDecode.h"

#include <SDL.h>
#include <libmodplug/modplug.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/pcmOutput.h"
#include "audio/synthesisBound.h"
#include "core/apu.h"
#include "core/fileRead.h"

namespace {

// Rendered in the mixer's steps, to its bytes; a jump back to an earlier row is seen
// within one.
constexpr int renderFrames = 1024;
constexpr int frameBytes = 4;
// The library tells a song's length to its first jump back in whole seconds, without
// the row that jumps: a jump back this much before that length ends the song as well.
constexpr uint64_t lengthSlackFrames = outputSampleRate * 3 / 4;

std::mutex libraryLock;

// The mixer's own settings for its module decoder, at the output's rate.
void useMixerSettings() {
    ModPlug_Settings settings;
    ModPlug_GetSettings(&settings);
    settings.mFlags = MODPLUG_ENABLE_OVERSAMPLING;
    settings.mChannels = 2;
    settings.mBits = 16;
    settings.mFrequency = outputSampleRate;
    settings.mResamplingMode = MODPLUG_RESAMPLE_FIR;
    settings.mReverbDepth = 0;
    settings.mReverbDelay = 100;
    settings.mBassAmount = 0;
    settings.mBassRange = 50;
    settings.mSurroundDepth = 0;
    settings.mSurroundDelay = 10;
    // Jumps back are taken, as in the mixer, so that the song plays as it always did up
    // to its loop, which is found here; at the end of its positions a song ends.
    settings.mLoopCount = -1;
    ModPlug_SetSettings(&settings);
}

struct moduleDeleter {
    void operator()(ModPlugFile* module) const { ModPlug_Unload(module); }
};

// As the log gives a length: seconds with two decimals.
std::string secondsText(uint64_t frames) {
    const uint64_t hundredths = frames * 100 / outputSampleRate;
    const std::string fraction = std::to_string(hundredths % 100);
    return std::to_string(hundredths / 100) + "." + (fraction.size() < 2 ? "0" : "") + fraction + " s";
}

}  // namespace

Mix_Chunk* decodeModule(std::FILE* file, size_t expectedBytes, size_t largestBlock, bool& reached,
                        std::string&, std::string& note) {
    reached = false;
    const uint64_t size = fileSize(file);
    if (size == 0 || size > INT_MAX || size > largestBlock) return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return nullptr;
    const std::lock_guard<std::mutex> turn(libraryLock);
    useMixerSettings();
    const std::unique_ptr<ModPlugFile, moduleDeleter> module(ModPlug_Load(bytes.data(), static_cast<int>(size)));
    if (!module) return nullptr;
    bytes = {};
    const uint64_t songFrames = static_cast<uint64_t>(std::max(0, ModPlug_GetLength(module.get()))) *
                                outputSampleRate / 1000;
    const uint64_t mostFrames = uint64_t(mostSynthesisedSeconds) * outputSampleRate;
    pcmOutput out(expectedBytes, largestBlock);
    std::vector<uint8_t> pcm(renderFrames * frameBytes);
    uint64_t frames = 0;
    int order = ModPlug_GetCurrentOrder(module.get()), row = ModPlug_GetCurrentRow(module.get());
    for (;;) {
        if (frames >= mostFrames) {
            note = synthesisCut();
            break;
        }
        const int got = ModPlug_Read(module.get(), pcm.data(), static_cast<int>(pcm.size()));
        if (got <= 0) break;
        // A jump back past the song's length is its loop: the step it shows in is left out.
        const int nowOrder = ModPlug_GetCurrentOrder(module.get()), nowRow = ModPlug_GetCurrentRow(module.get());
        const bool back = nowOrder < order || (nowOrder == order && nowRow < row);
        if (back && frames + lengthSlackFrames >= songFrames) {
            note = "its song jumps back to repeat after " + secondsText(frames) + ", kept once through";
            break;
        }
        order = nowOrder;
        row = nowRow;
        if (!out.put(AUDIO_S16SYS, 2, outputSampleRate, pcm.data(), static_cast<size_t>(got))) {
            reached = out.full();
            return nullptr;
        }
        frames += static_cast<uint64_t>(got) / frameBytes;
    }
    Mix_Chunk* chunk = out.finish();
    reached = out.full();
    return chunk;
}

bool mayBeModule(std::FILE* file) {
    char magic[4] = {};
    const bool read = std::fseek(file, 0, SEEK_SET) == 0 && std::fread(magic, 1, 4, file) == 4;
    std::rewind(file);
    return !read || std::memcmp(magic, "OggS", 4) != 0;
}
