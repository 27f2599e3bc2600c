/*
 * Feeds a decoder's samples through one SDL audio stream at a time and appends each converted
 * stretch to a chunkBuffer. A fault stays set, so later calls fail too.
 */
#include "audio/pcmOutput.h"

#include <SDL.h>

#include <climits>

#include "core/apu.h"

pcmOutput::~pcmOutput() { SDL_FreeAudioStream(stream); }

bool pcmOutput::put(SDL_AudioFormat sourceFormat, int sourceChannels, int sourceRate, const void* samples,
                    size_t bytes) {
    if (failed) return false;
    if (!stream || sourceFormat != format || sourceChannels != channels || sourceRate != rate) {
        // The old converter is flushed first, so its held tail reaches the buffer before it is
        // freed.
        if (stream && !flush()) return false;
        SDL_FreeAudioStream(stream);
        format = sourceFormat;
        channels = sourceChannels;
        rate = sourceRate;
        // SDL_NewAudioStream takes channels as a Uint8, so any count outside 1 to 255 fails here.
        stream = channels > 0 && channels <= UINT8_MAX
                     ? SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, mixerFormat, mixerChannels,
                                          outputSampleRate)
                     : nullptr;
        if (!stream) {
            failed = true;
            return false;
        }
    }
    // SDL_AudioStreamPut takes an int length, hence the INT_MAX check.
    failed = bytes > INT_MAX || SDL_AudioStreamPut(stream, samples, static_cast<int>(bytes)) < 0 || !out.append(stream);
    return !failed;
}

bool pcmOutput::flush() {
    failed = failed || SDL_AudioStreamFlush(stream) < 0 || !out.append(stream);
    return !failed;
}

Mix_Chunk* pcmOutput::finish() {
    if (!stream || !flush()) return nullptr;
    return out.release();
}
