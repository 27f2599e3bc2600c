/*
 * Saves and restores the sound unit's state as one fixed-order record, with a single template,
 * stateFields, that both writes and reads it, so the byte layout cannot differ between the two
 * directions. Each field passes through the Io object, and io.check tests its range.
 * Constructor-built tables and derived echoes are written out but skipped or dropped on reading.
 * loadState reads into a staging copy and commits it only if the reader is still valid at the end,
 * so a rejected file leaves the running unit as it was.
 */
#include <type_traits>

#include "core/apu.h"

namespace {

// A genuine part is saved at a frame end, with the counter a frame long at most.
constexpr uint32_t counterLimit = 1u << 24;
// 4081 bytes: a $4013 value of $FF times 16, plus one.
constexpr uint16_t maxSampleLength = 0xFF * 16 + 1;

// On saving this writes n zero bytes; on reading they land in the scratch array and are ignored,
// so n must not exceed 16.
template <class Io> void reserved(Io& io, size_t n) {
    uint8_t zero[16] = {};
    io.bytes(zero, n);
}

// Tables stay as the constructor built them: written out, skipped on reading.
template <class Io, class T, size_t N> void keptTable(Io& io, const T (&table)[N]) {
    // Reading skips sizeof table bytes. That equals what the writer emits for double, 2-byte and
    // 1-byte elements.
    if constexpr (Io::reading) {
        uint8_t discard[sizeof table];
        io.bytes(discard, sizeof table);
    } else {
        for (const T& v : table) {
            if constexpr (std::is_same_v<T, double>)
                io.f64(v);
            else if constexpr (sizeof(T) == 2)
                io.u16(v);
            else
                io.u8(v);
        }
    }
}

template <class Io> void lengthFields(Io& io, lengthUnit& l) {
    io.flag(l.enabled);
    io.flag(l.halt);
    io.u16(l.length);
    io.u16(l.lengthLoad);
    io.check(l.length <= 254 && l.lengthLoad <= 254);
}

template <class Io> void envelopeFields(Io& io, envelopeUnit& e) {
    io.flag(e.start);
    io.flag(e.constant);
    io.flag(e.loop);
    io.u8(e.period);
    io.u8(e.divider);
    io.u8(e.decay);
    io.u8(e.volume);
    io.check(e.period <= 16 && e.divider <= 16 && e.decay <= 15 && e.volume <= 15);
}

template <class Io> void sweepFields(Io& io, sweepUnit& s) {
    io.flag(s.enabled);
    io.flag(s.reload);
    io.u8(s.period);
    io.u8(s.divider);
    io.flag(s.negate);
    io.u8(s.shift);
    io.u16(s.target);
    io.check(s.period <= 8 && s.divider <= 8 && s.shift <= 7);
}

uint8_t volumeOf(const envelopeUnit& e) { return e.constant ? e.volume : e.decay; }

}  // namespace

// Save and load share this field order. ringRead and ringCount carry the ring's position, which
// lives in atomics outside the record, so the caller converts it in each direction.
template <class Io> void apuRecord::stateFields(Io& io, uint16_t& ringRead, uint16_t& ringCount) {
    io.bytes(registerEcho, 9);
    reserved(io, 1);
    io.bytes(registerEcho + 10, 6);
    reserved(io, 8);
    io.u32(cycles);
    // Bounds the counter to 2^24 cycles, as a saved part's counter is at most a frame long.
    io.check(cycles < counterLimit);
    for (lengthUnit* l : {&pulse1Length, &pulse2Length, &triangleLength, &noiseLength}) lengthFields(io, *l);
    reserved(io, 6);
    io.u16(pulse1Period);
    io.u16(pulse2Period);
    io.u16(trianglePeriod);
    io.u16(noisePeriod);
    io.u16(dmcPeriod);
    // Pulse and triangle periods are 11-bit timers, so at most 0x7FF.
    io.check(pulse1Period <= 0x7FF && pulse2Period <= 0x7FF && trianglePeriod <= 0x7FF);
    // Volume echoes are derived when saving and skipped when loading.
    uint8_t volumeEcho[3] = {volumeOf(pulse1Envelope), volumeOf(pulse2Envelope), volumeOf(noiseEnvelope)};
    // On reading these fill the local array and are dropped; the volumes come back through the
    // envelope fields.
    io.u8(volumeEcho[0]);
    io.u8(volumeEcho[1]);
    reserved(io, 1);
    io.u8(volumeEcho[2]);
    reserved(io, 1);
    keptTable(io, lengthTable);
    keptTable(io, dutyTable[0]);
    keptTable(io, dutyTable[1]);
    keptTable(io, dutyTable[2]);
    keptTable(io, dutyTable[3]);
    keptTable(io, triangleTable);
    reserved(io, 1);
    keptTable(io, noisePeriodTable);
    keptTable(io, dmcRateTable);
    envelopeFields(io, pulse1Envelope);
    reserved(io, 1);
    sweepFields(io, pulse1Sweep);
    io.u8(pulse1Duty);
    reserved(io, 1);
    io.u16(pulse1PeriodEcho);
    envelopeFields(io, pulse2Envelope);
    reserved(io, 1);
    sweepFields(io, pulse2Sweep);
    io.u8(pulse2Duty);
    reserved(io, 1);
    io.u16(pulse2PeriodEcho);
    io.check(pulse1Duty <= 3 && pulse2Duty <= 3);
    io.flag(triangleControl);
    io.flag(linearReload);
    io.u16(linearCounter);
    io.u16(linearReloadValue);
    io.check(linearCounter <= 0x7F && linearReloadValue <= 0x7F);
    envelopeFields(io, noiseEnvelope);
    io.flag(noiseShortMode);
    io.u16(noiseShift);
    io.check(noiseShift <= 0x7FFF);
    io.flag(dmcIrqEnable);
    io.flag(dmcLoop);
    io.u8(dmcLevel);
    io.u8(dmcRateIndex);
    io.check(dmcLevel <= 127 && dmcRateIndex <= 15);
    io.u16(dmcStartAddress);
    io.u16(dmcStartLength);
    io.u16(dmcAddress);
    io.check(dmcStartLength <= maxSampleLength);
    // A $4012 write gives $C000-$FFC0 only. A sample restarts from here, so any other
    // value could make the DMC fetch from the APU's own registers.
    io.check(dmcStartAddress >= 0xC000 && (dmcStartAddress & 0x3F) == 0);
    io.u8(dmcShift);
    io.u8(dmcBitsLeft);
    io.flag(dmcSilent);
    reserved(io, 1);
    io.check(dmcBitsLeft <= 8);
    io.u16(dmcTimer);
    io.flag(dmcNeedFetch);
    reserved(io, 13);
    // The ring's sample bytes go out raw, every ring in full.
    io.bytes(&sampleRings[0][0], sizeof sampleRings);
    io.u16(ringRead);
    io.u16(ringCount);
    // The read position indexes a slot, and the count may equal the ring size when the ring is
    // full.
    io.check(ringRead < apuRingSize && ringCount <= apuRingSize);
    reserved(io, 4);
    io.f64(sampleClock);
    io.check(sampleClock >= 0 && sampleClock < 4096);
    keptTable(io, dmcOutputTable);
    for (double& sum : sampleAccumulators) {
        io.f64(sum);
        io.check(sum >= 0 && sum < 65536);
    }
    io.flag(dmcEnabled);
    io.flag(dmcIrqFlag);
    io.u16(dmcBytesLeft);
    io.check(dmcBytesLeft <= maxSampleLength);
    // A playing sample reads cartridge space only: a fetch from $4015 would enter the
    // unit, and its sync, from inside its own run.
    io.check(dmcBytesLeft == 0 || dmcAddress >= 0x8000);
    io.flag(fiveStepMode);
    io.flag(frameIrqFlag);
    io.flag(irqInhibit);
    reserved(io, 1);
    // Two bytes hold the low 16 bits: $FFFE and $FFFF are the start values -2 and -1.
    uint16_t sequencerField = static_cast<uint16_t>(sequencerCounter);
    io.u16(sequencerField);
    // Example: a counter of -2 is written as 0xFFFE; on reading, 0xFFFE - 0x10000 gives -2 again.
    // Any field below 0xFFFE is taken as a plain count.
    if constexpr (Io::reading) {
        sequencerCounter = sequencerField >= 0xFFFE ? static_cast<int32_t>(sequencerField) - 0x10000
                                                    : static_cast<int32_t>(sequencerField);
        // Past its mode's last step the counter would never wrap again.
        io.check(sequencerCounter <= (fiveStepMode ? 37280 : 29828));
    }
    reserved(io, 6);
}

void apu::saveState(stateWriter& out) {
    std::lock_guard<std::mutex> guard(synthesisMutex);
    // Both values are taken under the synthesis lock, so a drain cannot move the read position
    // between the two reads.
    uint16_t ringRead = ringReadPosition();
    uint16_t count = static_cast<uint16_t>(ringCount());
    stateFields(out, ringRead, count);
}

bool apu::loadState(stateReader& in) {
    std::lock_guard<std::mutex> guard(synthesisMutex);
    // A copy of the whole record, so fields read before a failed check never reach the live unit.
    apuRecord staging = *this;
    uint16_t ringRead = 0, count = 0;
    staging.stateFields(in, ringRead, count);
    if (!in.valid()) return false;
    // Only the apuRecord part is replaced; the mutex and the ring atomics stay in place.
    static_cast<apuRecord&>(*this) = staging;
    pendingTarget = cycles;
    knownEventCycle = 0;
    ringReadIndex.store(ringRead, std::memory_order_release);
    // The write index is rebuilt as read plus count, so the unsigned difference write - read
    // yields the saved count again.
    ringWriteIndex.store(static_cast<uint32_t>(ringRead) + count, std::memory_order_release);
    return true;
}
