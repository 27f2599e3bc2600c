/*
 * Resamples interleaved stereo floats by weighting 2 * reach input frames around each output frame
 * with a Blackman-windowed sinc, read from a table with linear interpolation. The constructor
 * builds the table, plus every phase's weights when there are few phases. put appends input to
 * held and calls make, which emits each output frame whose last tap has arrived and drops held
 * frames that no later frame reaches. finish pads silence, flushes and trims the total.
 */
#include "audio/rateConverter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int zeroCrossings = 8;
constexpr int tableSteps = 512;
// Rates whose output frames fall on more fractions than this weigh each frame anew.
constexpr uint64_t mostPhases = 4096;

}  // namespace

// phases counts the distinct fractions that made * inputRate / outputRate can take: for 48000 to
// 44100 the gcd is 300 and phases is 147.
rateConverter::rateConverter(uint32_t in, uint32_t out)
    : inputRate(in), outputRate(out), phases(out / std::gcd(in, out)) {
    // Going down, the kernel widens so that it also cuts what the output cannot carry.
    scale = std::min(1.0, static_cast<double>(out) / in);
    // For 48000 to 44100, scale is 0.91875 and reach is ceil(8.707) = 9; going up, scale is 1 and
    // reach is 8.
    reach = static_cast<int>(std::ceil(zeroCrossings / scale));
    kernel.resize(static_cast<size_t>(reach) * tableSteps + 2);
    for (size_t i = 0; i < kernel.size(); ++i) {
        const double x = static_cast<double>(i) / tableSteps;
        // u is clamped, so the window is 0.42 - 0.5 + 0.08 = 0 from reach frames on.
        const double u = std::min(1.0, x / reach);
        const double window = 0.42 + 0.5 * std::cos(M_PI * u) + 0.08 * std::cos(2 * M_PI * u);
        const double y = M_PI * x * scale;
        kernel[i] = static_cast<float>((x == 0 ? 1.0 : std::sin(y) / y) * window);
    }
    const size_t taps = 2 * static_cast<size_t>(reach);
    weights.resize(taps);
    if (phases <= mostPhases) {
        phaseWeights.resize(phases * taps);
        for (uint64_t p = 0; p < phases; ++p)
            weigh(static_cast<double>(p) / static_cast<double>(phases), phaseWeights.data() + p * taps);
    }
}

void rateConverter::weigh(double fraction, float* w) const {
    double sum = 0;
    for (int t = 0; t < 2 * reach; ++t) {
        // Tap t lies on input frame whole - reach + 1 + t. With reach 8 and fraction 0.25, tap 7
        // is 0.25 frames away and tap 15 is 7.75.
        const double at = std::abs(static_cast<double>(t - reach + 1) - fraction) * tableSteps;
        const size_t i = static_cast<size_t>(at);
        const double value =
            i + 1 < kernel.size() ? kernel[i] + (kernel[i + 1] - kernel[i]) * (at - static_cast<double>(i)) : 0;
        w[t] = static_cast<float>(value);
        sum += value;
    }
    // Dividing by the sum makes the weights add to 1, so a constant input passes unchanged.
    for (int t = 0; t < 2 * reach; ++t) w[t] = static_cast<float>(w[t] / sum);
}

void rateConverter::put(const float* frames, size_t count, std::vector<float>& out) {
    held.insert(held.end(), frames, frames + 2 * count);
    taken += count;
    make(taken, out);
}

void rateConverter::finish(std::vector<float>& out) {
    held.resize(held.size() + 2 * static_cast<size_t>(reach), 0.0f);
    const uint64_t frames = taken;
    taken += static_cast<uint64_t>(reach);
    make(taken, out);
    // The frames the input's length makes, no more.
    const uint64_t total = (frames * outputRate + inputRate - 1) / inputRate;
    if (made > total) out.resize(out.size() - 2 * static_cast<size_t>(made - total));
}

// Output frames whose kernel lies wholly before input frame end; frames before the
// first are silence.
void rateConverter::make(uint64_t end, std::vector<float>& out) {
    const size_t taps = 2 * static_cast<size_t>(reach);
    for (;;) {
        const uint64_t position = made * inputRate;
        const uint64_t whole = position / outputRate;
        // The last tap is input frame whole + reach, which must lie before end.
        if (whole + static_cast<uint64_t>(reach) >= end) break;
        const uint64_t remainder = position % outputRate;
        const float* w = weights.data();
        if (!phaseWeights.empty()) {
            // Both rates are multiples of their gcd, outputRate / phases, so the division is
            // exact: from 48000 to 44100, output frame 1 has remainder 3900, row 13, and 13/147 =
            // 3900/44100.
            w = phaseWeights.data() + remainder / (outputRate / phases) * taps;
        } else {
            weigh(static_cast<double>(remainder) / static_cast<double>(outputRate), weights.data());
        }
        float left = 0, right = 0;
        const int64_t first = static_cast<int64_t>(whole) - reach + 1;
        for (size_t t = 0; t < taps; ++t) {
            const int64_t j = first + static_cast<int64_t>(t);
            if (j < static_cast<int64_t>(heldFrom)) continue;
            const size_t at = 2 * static_cast<size_t>(j - static_cast<int64_t>(heldFrom));
            left += w[t] * held[at];
            right += w[t] * held[at + 1];
        }
        out.push_back(left);
        out.push_back(right);
        ++made;
    }
    // Frames no later output reaches are let go.
    const uint64_t needed = made * inputRate / outputRate;
    // The next output frame's first tap is needed - reach + 1, so no frame before keepFrom is read
    // again.
    const uint64_t keepFrom = needed > static_cast<uint64_t>(reach) ? needed - reach : 0;
    if (keepFrom > heldFrom) {
        held.erase(held.begin(), held.begin() + 2 * static_cast<std::ptrdiff_t>(keepFrom - heldFrom));
        heldFrom = keepFrom;
    }
}
