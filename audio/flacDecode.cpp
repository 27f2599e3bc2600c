#include "audio/flacDecode.h"

#include <FLAC/stream_decoder.h>
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/pcmOutput.h"

namespace {

// What a damaged stream shows, as the log says it.
const char* errorText(FLAC__StreamDecoderErrorStatus status) {
    switch (status) {
    case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: return "a lost frame sync";
    case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: return "a damaged frame header";
    case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: return "a frame whose checksum does not match";
    case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM: return "a frame libFLAC cannot parse";
    default: return "damaged metadata";
    }
}

struct flacRun {
    flacRun(std::FILE* f, pcmOutput& o) : file(f), out(o) {}
    std::FILE* file;
    pcmOutput& out;
    std::vector<int16_t> samples;
    bool decoded = false;    // some frame reached the output
    bool outputFailed = false;
    FLAC__StreamDecoderErrorStatus firstError{};
    unsigned errors = 0;
};

FLAC__StreamDecoderReadStatus readBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                        void* data) {
    std::FILE* file = static_cast<flacRun*>(data)->file;
    *bytes = std::fread(buffer, 1, *bytes, file);
    if (*bytes > 0) return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    return std::ferror(file) ? FLAC__STREAM_DECODER_READ_STATUS_ABORT : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

// Each frame in its own layout: a frame header may name other channels or sizes than
// the stream info, and the samples are taken as the frame holds them.
FLAC__StreamDecoderWriteStatus writeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* data) {
    flacRun& run = *static_cast<flacRun*>(data);
    const unsigned bits = frame->header.bits_per_sample, frames = frame->header.blocksize;
    const auto sample = [bits](FLAC__int32 s) { return bits >= 16 ? s >> (bits - 16) : s * (1 << (16 - bits)); };
    // Three channels are left, right and centre: as in the mixer's reader, half of the
    // centre goes to each side.
    const bool centre = frame->header.channels == 3;
    const unsigned channels = centre ? 2 : frame->header.channels;
    run.samples.resize(static_cast<size_t>(frames) * channels);
    int16_t* to = run.samples.data();
    for (unsigned i = 0; i < frames; ++i) {
        const FLAC__int32 half = centre ? sample(buffer[2][i]) / 2 : 0;
        for (unsigned c = 0; c < channels; ++c)
            *to++ = static_cast<int16_t>(std::clamp<FLAC__int32>(sample(buffer[c][i]) + half, INT16_MIN, INT16_MAX));
    }
    if (!run.out.put(AUDIO_S16SYS, static_cast<int>(channels), static_cast<int>(frame->header.sample_rate),
                     run.samples.data(), run.samples.size() * sizeof(int16_t))) {
        run.outputFailed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    run.decoded = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void noteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* data) {
    flacRun& run = *static_cast<flacRun*>(data);
    if (run.errors++ == 0) run.firstError = status;
}

struct decoderDeleter {
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

}  // namespace

Mix_Chunk* decodeFlac(std::FILE* file, size_t expectedBytes, size_t largestBlock, bool& reached,
                      std::string& refusal, std::string& damage) {
    reached = false;
    const std::unique_ptr<FLAC__StreamDecoder, decoderDeleter> decoder(FLAC__stream_decoder_new());
    if (!decoder) return nullptr;
    pcmOutput out(expectedBytes, largestBlock);
    flacRun run(file, out);
    // Only the stream info is read; every other metadata block is skipped by its length.
    if (FLAC__stream_decoder_init_stream(decoder.get(), readBytes, nullptr, nullptr, nullptr, nullptr, writeFrame,
                                         nullptr, noteError, &run) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        refusal = "libFLAC cannot open it";
        return nullptr;
    }
    const bool ended = FLAC__stream_decoder_process_until_end_of_stream(decoder.get()) != 0;
    const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder.get());
    FLAC__stream_decoder_finish(decoder.get());
    reached = out.full();
    if (run.outputFailed) {
        if (!reached) refusal = "its sound cannot be converted to the mixer's format";
        return nullptr;
    }
    const std::string fault = run.errors ? std::string(" (the first fault: ") + errorText(run.firstError) + ")" : "";
    if (!run.decoded || state == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR) {
        refusal = run.decoded ? "libFLAC has no memory for it" : "libFLAC finds no sound in it" + fault;
        return nullptr;
    }
    Mix_Chunk* chunk = out.finish();
    reached = out.full();
    // What libFLAC could not read is left out and said, as a damaged file plays its sound.
    if (chunk && !ended) damage = "libFLAC stops before its end" + fault + ", the sound before kept";
    else if (chunk && run.errors)
        damage = std::to_string(run.errors) + (run.errors == 1 ? " damaged part" : " damaged parts") + " left out" + fault;
    return chunk;
}
