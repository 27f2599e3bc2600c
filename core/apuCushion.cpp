#include <algorithm>
#include <cmath>

#include "core/apu.h"

namespace {

// The device plays one stored sample a frame, as the headless tools do, while the
// cushion's fill (followed over half a second, so the bursts of a frame and a buffer do
// not count) stays between these bounds. A device whose clock runs a little fast or
// slow moves the fill by a few hundred samples a second, which takes seconds to reach
// either bound; past one, the pace moves by 1% for every 200 samples beyond it, by at
// most 1% (a sixth of a semitone), so the fill stays near the bound.
constexpr double fillFollowSeconds = 0.5;
constexpr double fillLow = mixCushion::target - 1024;
constexpr double fillHigh = mixCushion::target + 1536;
constexpr double pacePerSample = 5e-5;
constexpr double paceLimit = 0.01;
// More than this behind (a state load, a device that stood still): back to the target
// at once rather than at the pace's 1%.
constexpr uint32_t fillLimit = mixCushion::target + 3072;

}  // namespace

void mixFrameForDevice(apu& unit) {
    apuOutput& out = unit.output;
    const uint32_t count = unit.ringCount();
    // A state load may leave fewer samples than the last frame did: all of them are new.
    const uint32_t stored = std::min<uint32_t>(count >= out.ringLeft ? count - out.ringLeft : count, apuRingSize);
    int32_t mixes[apuRingSize];
    mixChannels(unit, mixes, static_cast<int>(stored));
    out.ringLeft = unit.ringCount();
    std::lock_guard<std::mutex> guard(unit.synthesisLock());
    mixCushion& c = out.cushion;
    for (uint32_t i = 0; i < stored; ++i) {
        if (c.written - c.read == mixCushion::size) ++c.read;
        c.samples[c.written++ % mixCushion::size] = mixes[i];
    }
}

// When it runs dry it holds the last mix (a silence at whatever height the sound
// stood) until it is full again, then plays on from the oldest sample it holds.
void playCushion(apu& unit, int32_t* mixes, int frames) {
    std::lock_guard<std::mutex> guard(unit.synthesisLock());
    mixCushion& c = unit.output.cushion;
    const uint32_t fill = c.written - c.read;
    if ((c.filling && fill >= mixCushion::target) || fill > fillLimit) {
        // Far behind: the oldest samples over.
        if (fill > fillLimit) c.read = c.written - mixCushion::target;
        c.filling = false;
        c.between = 0;
        c.meanFill = c.written - c.read;
    }
    const double follow = std::min(1.0, frames * unit.output.cyclesPerSample / (fillFollowSeconds * cpuClockRate));
    c.meanFill += (static_cast<double>(c.written - c.read) - c.meanFill) * follow;
    const double beyond = c.meanFill < fillLow ? c.meanFill - fillLow : c.meanFill > fillHigh ? c.meanFill - fillHigh : 0;
    const double pace = std::clamp(1.0 + beyond * pacePerSample, 1.0 - paceLimit, 1.0 + paceLimit);
    for (int i = 0; i < frames; ++i) {
        if (c.written - c.read < 2) c.filling = true;
        if (c.filling) {
            mixes[i] = c.heldMix;
            continue;
        }
        const int32_t from = c.samples[c.read % mixCushion::size];
        const int32_t to = c.samples[(c.read + 1) % mixCushion::size];
        mixes[i] = from + static_cast<int32_t>(std::lround((to - from) * c.between));
        c.heldMix = from;
        c.between += pace;
        while (c.between >= 1) {
            c.between -= 1;
            ++c.read;
        }
    }
}
