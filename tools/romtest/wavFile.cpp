/*
 * Builds a PCM WAV file in memory and writes it in one go. The file is a RIFF header, a 16-byte
 * fmt chunk fixed at two channels of 16 bits, and a data chunk holding the samples in the order
 * given. It returns whether the output stream stayed good.
 */
#include "tools/romtest/wavFile.h"

#include <fstream>

namespace {

void putLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t sampleRate) {
    const uint32_t channels = 2, bytesPerSample = 2;
    // The count covers both channels, since the samples are interleaved.
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * bytesPerSample);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // 36 is the rest of the header after this field: "WAVE" (4), the fmt chunk header (8) and its
    // 16 bytes, and the data chunk header (8).
    putLittleEndian(out, 36 + dataSize, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, channels, 2);
    putLittleEndian(out, sampleRate, 4);
    // The byte rate: at 44100 Hz this is 44100 × 2 × 2 = 176400.
    putLittleEndian(out, sampleRate * channels * bytesPerSample, 4);
    putLittleEndian(out, channels * bytesPerSample, 2);
    putLittleEndian(out, 8 * bytesPerSample, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putLittleEndian(out, dataSize, 4);
    // The cast keeps the two's-complement bits, so -1 is written as FF FF.
    for (int16_t s : samples) putLittleEndian(out, static_cast<uint16_t>(s), 2);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}
