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

// The largest less the smallest sample of s[from, from + count).
inline int peakToPeak(const std::vector<uint16_t>& s, size_t from, size_t count) {
    const auto range = std::minmax_element(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(from + count));
    return *range.second - *range.first;
}

// The frequency of the tone in s[from, to): the periods between its first and last
// rise through the middle of its range, over the time they span, each rise placed
// between the two samples that straddle it.
inline double pitchOf(const std::vector<uint16_t>& s, size_t from, size_t to, double rate = 44100.0) {
    const auto range = std::minmax_element(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(to));
    const double middle = (*range.first + *range.second) / 2.0;
    double first = -1, last = -1;
    int rises = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] >= middle || s[i] < middle) continue;
        const double at = static_cast<double>(i - 1) + (middle - s[i - 1]) / (s[i] - s[i - 1]);
        if (first < 0) first = at;
        last = at;
        ++rises;
    }
    return rises > 1 ? (rises - 1) * rate / (last - first) : 0.0;
}
