#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Resamples two-channel float frames to another rate through a windowed sinc, one
// piece at a time: the output keeps its phase across pieces and comes to exactly
// ceil(frames * outputRate / inputRate) frames in all once finished, which SDL's stream
// converter of this version does not (it drops some frames between pieces).
class rateConverter {
public:
    rateConverter(uint32_t inputRate, uint32_t outputRate);
    // Takes interleaved left, right frames; appends the output frames it can make to out.
    void put(const float* frames, size_t count, std::vector<float>& out);
    // The rest of the output, with silence after the last frame.
    void finish(std::vector<float>& out);

private:
    void make(uint64_t end, std::vector<float>& out);
    // The 2 * reach weights of an output frame that lies fraction past an input frame,
    // from reach - 1 frames before it on, summing to 1.
    void weigh(double fraction, float* weights) const;
    uint64_t inputRate, outputRate;
    uint64_t phases;           // the fractions output frames fall on
    int reach;                 // input frames the kernel reaches on each side
    double scale;              // the kernel's width against the input's frames
    std::vector<float> kernel; // by distance, tableSteps a frame
    std::vector<float> phaseWeights;  // weigh's result for each phase, where they are few
    std::vector<float> weights;
    std::vector<float> held;  // input frames from heldFrom on
    uint64_t heldFrom = 0, taken = 0, made = 0;
};
