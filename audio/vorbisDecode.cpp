/*
 * Decodes Ogg Vorbis through libvorbisfile, which reads a stdio file through callbacks. It asks
 * for signed 16-bit little-endian samples and passes them through SDL_AudioStream into the mixer's
 * format. decodeVorbis decodes a whole file into a chunkBuffer and rebuilds the converter whenever
 * a chained stream changes its rate or channels. vorbisPartFrames admits only files that are
 * already at the output rate and channel count. decodeVorbisPart decodes one frame range of such a
 * file into its own place in a caller's buffer, so separate calls can fill that buffer in parts.
 */
#include "audio/vorbisDecode.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>

#include "audio/chunkBuffer.h"
#include "core/apu.h"

namespace {

size_t readPart(void* to, size_t size, size_t count, void* file) {
    return std::fread(to, size, count, static_cast<std::FILE*>(file));
}
int seekPart(void* file, ogg_int64_t offset, int whence) {
    return std::fseek(static_cast<std::FILE*>(file), static_cast<long>(offset), whence);
}
long tellPart(void* file) { return std::ftell(static_cast<std::FILE*>(file)); }

// A file opened as a Vorbis stream, closed with it.
class vorbisStream {
public:
    explicit vorbisStream(std::FILE* file) {
        // With no close callback, ov_clear leaves the file open for the caller.
        const ov_callbacks callbacks = {readPart, seekPart, nullptr, tellPart};
        // ov_open_callbacks returns 0 on success, and only then does the destructor call ov_clear.
        open = ov_open_callbacks(file, &vf, nullptr, 0, callbacks) == 0;
    }
    ~vorbisStream() {
        if (open) ov_clear(&vf);
    }
    vorbisStream(const vorbisStream&) = delete;
    vorbisStream& operator=(const vorbisStream&) = delete;
    OggVorbis_File vf;
    bool open = false;
};

}  // namespace

Mix_Chunk* decodeVorbis(std::FILE* file, size_t expectedBytes, size_t largestBlock, bool& reached) {
    reached = false;
    vorbisStream opened(file);
    if (!opened.open) return nullptr;
    OggVorbis_File& vf = opened.vf;
    chunkBuffer out(expectedBytes, largestBlock);
    SDL_AudioStream* stream = nullptr;
    long rate = 0;
    int channels = 0, section = 0;
    bool whole = true;
    char pcm[8192];
    for (;;) {
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, which is what
        // AUDIO_S16LSB describes.
        const long got = ov_read(&vf, pcm, sizeof pcm, 0, 2, 1, &section);
        // A hole is a gap in the data, and decoding goes on past it.
        if (got == OV_HOLE) continue;
        if (got <= 0) {
            // A result of 0 is the end of the file; a negative result is an error, and the decode
            // fails.
            whole = got == 0;
            break;
        }
        // A chained file may change its rate or channels between streams.
        const vorbis_info* info = ov_info(&vf, -1);
        if (!stream || info->rate != rate || info->channels != channels) {
            // The old converter's remaining output goes into out before it is freed. After a
            // failure, no new converter is made and the loop stops.
            if (stream && (SDL_AudioStreamFlush(stream) < 0 || !out.append(stream))) whole = false;
            SDL_FreeAudioStream(stream);
            rate = info->rate;
            channels = info->channels;
            stream = whole ? SDL_NewAudioStream(AUDIO_S16LSB, static_cast<Uint8>(channels), static_cast<int>(rate),
                                                mixerFormat, mixerChannels, outputSampleRate)
                           : nullptr;
            if (!stream) {
                whole = false;
                break;
            }
        }
        if (SDL_AudioStreamPut(stream, pcm, static_cast<int>(got)) < 0 || !out.append(stream)) {
            whole = false;
            break;
        }
    }
    // A file that yields no samples never makes a converter, so the result is null.
    const bool decoded = stream != nullptr;
    if (stream && whole && (SDL_AudioStreamFlush(stream) < 0 || !out.append(stream))) whole = false;
    SDL_FreeAudioStream(stream);
    reached = out.full;
    return whole && decoded ? out.release() : nullptr;
}


uint64_t vorbisPartFrames(std::FILE* file) {
    vorbisStream stream(file);
    // Part decoding needs seeking and a single link whose total frame count is known.
    if (!stream.open || !ov_seekable(&stream.vf) || ov_streams(&stream.vf) != 1) return 0;
    const vorbis_info* info = ov_info(&stream.vf, 0);
    if (!info || info->rate != outputSampleRate || info->channels != mixerChannels) return 0;
    const ogg_int64_t frames = ov_pcm_total(&stream.vf, 0);
    return frames > 0 ? static_cast<uint64_t>(frames) : 0;
}

bool decodeVorbisPart(std::FILE* file, uint64_t from, uint64_t to, uint8_t* out) {
    constexpr int frameBytes = 2 * mixerChannels;
    vorbisStream stream(file);
    if (!stream.open || (from > 0 && ov_pcm_seek(&stream.vf, static_cast<ogg_int64_t>(from)) != 0)) return false;
    // The same converter as a whole decode's, so that the parts come out as its bytes.
    SDL_AudioStream* convert = SDL_NewAudioStream(AUDIO_S16LSB, mixerChannels, outputSampleRate, mixerFormat,
                                                  mixerChannels, outputSampleRate);
    if (!convert) return false;
    uint8_t* at = out + from * frameBytes;
    uint8_t* const end = out + to * frameBytes;
    // take drains all the converter holds into out and fails rather than write past end.
    const auto take = [&] {
        for (int available; (available = SDL_AudioStreamAvailable(convert)) > 0;) {
            if (available > end - at) return false;
            const int got = SDL_AudioStreamGet(convert, at, available);
            if (got <= 0) return false;
            at += got;
        }
        return true;
    };
    bool whole = true;
    int section = 0;
    char pcm[8192];
    for (uint64_t read = from; whole && read < to;) {
        // The request never goes beyond the frames left before to, so the part stops exactly
        // there.
        const int want = static_cast<int>(std::min<uint64_t>((to - read) * frameBytes, sizeof pcm));
        const long got = ov_read(&stream.vf, pcm, want, 0, 2, 1, &section);
        // A read that crosses into another link or ends mid-frame fails the part.
        whole = got > 0 && section == 0 && got % frameBytes == 0 &&
                SDL_AudioStreamPut(convert, pcm, static_cast<int>(got)) == 0 && take();
        if (whole) read += static_cast<uint64_t>(got) / frameBytes;
    }
    // at == end checks that exactly the bytes of [from, to) came out. With 4-byte frames, from
    // 1000 to 3000 fills 8000 bytes starting at out + 4000.
    whole = whole && SDL_AudioStreamFlush(convert) == 0 && take() && at == end;
    SDL_FreeAudioStream(convert);
    return whole;
}
