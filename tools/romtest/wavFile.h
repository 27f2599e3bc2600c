#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Interleaved 16-bit signed stereo samples as a PCM WAV file at the given rate.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t sampleRate);
