/*
 * Builds a whole Ogg Vorbis file in memory from a sine tone, using libvorbisenc at VBR quality
 * 0.1. vorbisTone puts the three header packets on pages of their own. It then feeds the tone in
 * buffers of at most 1024 frames and appends every finished page to the returned bytes.
 */
#pragma once
// Ogg Vorbis files for the tests, encoded here with libvorbisenc.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <vector>

// A tone of the given length, rate and channels, as a whole Ogg Vorbis file.
inline std::vector<uint8_t> vorbisTone(double seconds, long rate, int channels) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // If the encoder rejects the rate or channel count, the result is an empty vector.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) return out;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    const auto keep = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet id, comments, codebooks;
    // The header packets are flushed onto their own pages before any audio page, as Ogg Vorbis
    // streams require.
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    while (ogg_stream_flush(&stream, &page)) keep();
    const long frames = static_cast<long>(seconds * rate);
    // The loop runs one pass past the last frame. When done equals frames, count is 0, and
    // vorbis_analysis_wrote(0) tells the encoder the stream has ended so it emits its last blocks;
    // done then steps by 1 to leave the loop. For example, 1.5 s at 8000 Hz is 12000 frames: 11
    // buffers of 1024, one of 736, then the end pass.
    for (long done = 0; done <= frames;) {
        const long count = std::min<long>(1024, frames - done);
        if (count > 0) {
            // Channel c gets 440 + 110c Hz at half amplitude, so a stereo file carries 440 Hz and
            // 550 Hz.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * (440 + 110 * c) * (done + i) / rate));
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        done += count > 0 ? count : 1;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) keep();
            }
        }
    }
    while (ogg_stream_flush(&stream, &page)) keep();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
