#pragma once
// Measures of a stretch of unsigned 16-bit sound, as the output and SDL's disk driver
// carry it: the level of one frequency, the mean and the largest step.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

inline double meanOf(const std::vector<uint16_t>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += s[i];
    return sum / static_cast<double>(count);
}

// The peak of the sine at hz in s[from, from + count): one DFT bin of the stretch less
// its mean, so the offset leaks nothing into it.
inline double amplitudeAt(const std::vector<uint16_t>& s, size_t from, size_t count, double hz,
                          double rate = 44100.0) {
    const double mean = meanOf(s, from, count);
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i) {
        const double angle = 2 * M_PI * hz * static_cast<double>(i) / rate;
        re += (s[from + i] - mean) * std::cos(angle);
        im -= (s[from + i] - mean) * std::sin(angle);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(count);
}

// The largest difference between neighbouring samples of s[from, to).
inline int largestStep(const std::vector<uint16_t>& s, size_t from, size_t to) {
    int largest = 0;
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    return largest;
}
