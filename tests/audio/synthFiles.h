#pragma once
// Tracker modules and MIDI files for the tests, written here.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// A four-channel module of one pattern whose first row starts a looped one-cycle sine
// of 32 samples at period 428, which the library plays at 8,363 Hz: a tone of 261 Hz
// for the pattern's 64 rows, 7.68 s at the usual speed and tempo. With jumpBack its last
// row jumps back to the start, as looping songs are written.
inline std::vector<uint8_t> moduleTone(bool jumpBack) {
    std::vector<uint8_t> b(20, 0);
    const auto be16 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); };
    for (int sample = 0; sample < 31; ++sample) {
        b.insert(b.end(), 22, 0);
        const bool tone = sample == 0;
        be16(tone ? 16 : 0);                  // length in words
        b.insert(b.end(), {0, tone ? uint8_t(64) : uint8_t(0)});  // finetune, volume
        be16(0);                              // loop start
        be16(tone ? 16 : 1);                  // loop length
    }
    b.insert(b.end(), {1, 127});  // one position; no restart
    b.insert(b.end(), 128, 0);
    b.insert(b.end(), {'M', '.', 'K', '.'});
    std::vector<uint8_t> pattern(64 * 4 * 4, 0);
    const uint32_t period = 428;
    pattern[0] = static_cast<uint8_t>(period >> 8);
    pattern[1] = static_cast<uint8_t>(period);
    pattern[2] = 0x10;  // sample 1, no effect
    if (jumpBack) pattern[63 * 16 + 2] = 0x0B;  // position jump to 0
    b.insert(b.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < 32; ++i) b.push_back(static_cast<uint8_t>(static_cast<int8_t>(100 * std::sin(2 * M_PI * i / 32))));
    return b;
}

// A MIDI variable-length number.
inline void midiNumber(std::vector<uint8_t>& b, uint32_t n) {
    std::vector<uint8_t> bytes = {uint8_t(n & 0x7F)};
    while (n >>= 7) bytes.insert(bytes.begin(), uint8_t(0x80 | (n & 0x7F)));
    b.insert(b.end(), bytes.begin(), bytes.end());
}

// One track of the given program playing the notes one after another, each
// (key, ticks) at 96 ticks a beat and 120 beats a minute: 192 ticks a second.
inline std::vector<uint8_t> midiMelody(const std::vector<std::pair<uint8_t, uint32_t>>& notes, uint8_t program) {
    std::vector<uint8_t> events = {0, 0xC0, program};
    for (const auto& [key, ticks] : notes) {
        events.insert(events.end(), {0, 0x90, key, 100});
        midiNumber(events, ticks);
        events.insert(events.end(), {0x80, key, 0});
    }
    events.insert(events.end(), {0, 0xFF, 0x2F, 0});
    std::vector<uint8_t> b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    const auto length = static_cast<uint32_t>(events.size());
    b.insert(b.end(), {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    b.insert(b.end(), events.begin(), events.end());
    return b;
}
