/*
 * Steps the channels' envelope, length, triangle linear-counter and sweep units; the frame
 * sequencer's quarter and half clocks drive them, under the synthesis lock. Sweeps keep each
 * unit's target period current for the muting test.
 */
#include <algorithm>

#include "core/apu.h"

namespace {

// A pending start skips one decay step: decay goes to 15 and the divider restarts.
void clockEnvelope(envelopeUnit& e) {
    if (e.start) {
        e.start = 0;
        e.decay = 15;
        e.divider = e.period;
        return;
    }
    // A zero divider counts as expired, so period 3 (register 2) steps decay every third clock.
    if (e.divider == 0 || --e.divider == 0) {
        if (e.decay > 0)
            --e.decay;
        else if (e.loop)
            e.decay = 15;
        e.divider = e.period;
    }
}

void clockLength(lengthUnit& l) {
    if (l.length != 0 && !l.halt) --l.length;
}

}  // namespace

void apu::clockQuarterFrame() {
    clockEnvelope(pulse1Envelope);
    clockEnvelope(pulse2Envelope);
    clockEnvelope(noiseEnvelope);
    if (linearReload)
        linearCounter = linearReloadValue;
    else if (linearCounter > 0)
        --linearCounter;
    // With control set the reload flag stays, reloading every quarter frame.
    if (!triangleControl) linearReload = 0;
}

void apu::clockHalfFrame() {
    clockLength(pulse1Length);
    clockLength(pulse2Length);
    clockLength(triangleLength);
    clockLength(noiseLength);
    sweepPulse1();
    sweepPulse2();
}

void apu::sweepPulse1() { sweep(pulse1Sweep, pulse1Period, true); }
void apu::sweepPulse2() { sweep(pulse2Sweep, pulse2Period, false); }

// Pulse 1 negates with one's complement, so its target is one lower than pulse 2's.
void apu::updateSweepTarget(sweepUnit& unit, uint16_t period, bool onesComplement) {
    const int change = period >> unit.shift;
    // Period 0x100, shift 1, negated: pulse 1 targets 0x7F, pulse 2 0x80.
    const int target = unit.negate ? period - change - (onesComplement ? 1 : 0) : period + change;
    unit.target = static_cast<uint16_t>(std::max(target, 0));
}

// The divider reloads with the register value (period - 1) and acts when it reaches
// 0, so a sweep changes the pitch every register value + 1 half frames.
void apu::sweep(sweepUnit& unit, uint16_t& period, bool onesComplement) {
    const uint8_t reloadValue = unit.period ? static_cast<uint8_t>(unit.period - 1) : 0;
    if (unit.reload) {
        const uint8_t oldDivider = unit.divider;
        unit.reload = 0;
        unit.divider = reloadValue;
        // A reload over a nonzero divider only reloads; at zero it also sweeps.
        if (oldDivider != 0) return;
    } else {
        if (unit.divider != 0) {
            --unit.divider;
            return;
        }
        if (!unit.enabled) return;
        unit.divider = reloadValue;
    }
    updateSweepTarget(unit, period, onesComplement);
    // Target is recomputed for the new period.
    if (unit.enabled && unit.shift != 0 && period >= 8 && unit.target <= 0x7FF) {
        period = unit.target;
        updateSweepTarget(unit, period, onesComplement);
    }
}
