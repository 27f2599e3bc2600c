#pragma once
// FLAC files of a tone, encoded here with libFLAC, as a sound editor writes them.
#include <FLAC/stream_encoder.h>

#include <cmath>
#include <cstdint>
#include <vector>

// A sine of hz on every channel at half of full scale, as a whole FLAC file; empty
// when the encoder refuses the layout.
inline std::vector<uint8_t> flacTone(double hz, double seconds, uint32_t rate, uint32_t channels, uint32_t bits) {
    std::vector<uint8_t> out;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (!encoder) return out;
    const auto frames = static_cast<uint32_t>(seconds * rate);
    FLAC__stream_encoder_set_channels(encoder, channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, bits);
    FLAC__stream_encoder_set_sample_rate(encoder, rate);
    FLAC__stream_encoder_set_total_samples_estimate(encoder, frames);
    const auto write = [](const FLAC__StreamEncoder*, const FLAC__byte bytes[], size_t length, uint32_t, uint32_t,
                          void* data) {
        auto* to = static_cast<std::vector<uint8_t>*>(data);
        to->insert(to->end(), bytes, bytes + length);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };
    bool ok = FLAC__stream_encoder_init_stream(encoder, write, nullptr, nullptr, nullptr, &out) ==
              FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    std::vector<FLAC__int32> samples(static_cast<size_t>(frames) * channels);
    const double amplitude = std::ldexp(0.5, static_cast<int>(bits) - 1);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i) * channels + c] =
                static_cast<FLAC__int32>(amplitude * std::sin(2 * M_PI * hz * i / rate));
    ok = ok && FLAC__stream_encoder_process_interleaved(encoder, samples.data(), frames);
    ok = FLAC__stream_encoder_finish(encoder) && ok;
    FLAC__stream_encoder_delete(encoder);
    if (!ok) out.clear();
    return out;
}
