#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "audio/outputHook.h"
#include "core/apu.h"
#include "core/globals.h"
#include "tests/support/deviceFeed.h"
#include "tests/support/soundAnalysis.h"

namespace {

std::vector<uint16_t> values(const std::vector<uint8_t>& buffer) {
    std::vector<uint16_t> v;
    for (size_t i = 0; i + 1 < buffer.size(); i += 2) v.push_back(static_cast<uint16_t>(buffer[i] | buffer[i + 1] << 8));
    return v;
}

TEST(audioOutputHook, silentWhileTheFlagIsSetElseTheSoundUnit) {
    auto unit = std::make_unique<apu>();
    unit->reset();
    prepareApuOutput(*unit);
    const uint8_t pulse[][2] = {{0x15, 0x01}, {0x00, 0xBF}, {0x02, 0xFD}, {0x03, 0x08}};
    for (const auto& w : pulse) unit->writeRegister(w[0], w[1]);
    emulateForDevice(*unit, mixCushion::target + 735);
    gApu = unit.get();
    std::atomic<bool> silenced{true};
    std::vector<uint8_t> buffer(4096, 0x55);
    audioOutputHook(&silenced, buffer.data(), static_cast<int>(buffer.size()));
    for (uint16_t v : values(buffer)) ASSERT_EQ(v, 32768);

    silenced = false;
    audioOutputHook(&silenced, buffer.data(), static_cast<int>(buffer.size()));
    const std::vector<uint16_t> loud = values(buffer);
    EXPECT_EQ(loud.front(), 32768) << "faded in from silence";
    // Once faded in, its edges step by the pulse's full height.
    EXPECT_NEAR(largestStep(loud, 2 * 256, loud.size()), 15 * 492, 15 * 492 * 0.02) << "the pulse at volume 15";
    gApu = nullptr;
}

// The silence holds the output stage where it was: the tone comes back around silence,
// and neither the pause nor the resume steps further than the tone's own edges do.
TEST(audioOutputHook, aPauseAndResumeStepNoFurtherThanTheTone) {
    auto unit = std::make_unique<apu>();
    unit->reset();
    prepareApuOutput(*unit);
    // The pulse over a DMC level that stays, which the output stage has taken off.
    const uint8_t writes[][2] = {{0x11, 0x50}, {0x15, 0x01}, {0x00, 0xBF}, {0x02, 0xFD}, {0x03, 0x08}};
    for (const auto& w : writes) unit->writeRegister(w[0], w[1]);
    emulateForDevice(*unit, mixCushion::target + 735);
    gApu = unit.get();
    std::atomic<bool> silenced{false};
    std::vector<uint16_t> s;
    std::vector<uint8_t> buffer(4096);
    // The game runs while it is heard and stands while silenced.
    auto play = [&](int buffers) {
        for (int i = 0; i < buffers; ++i) {
            if (!silenced) emulateForDevice(*unit, 1024);
            audioOutputHook(&silenced, buffer.data(), static_cast<int>(buffer.size()));
            const std::vector<uint16_t> v = values(buffer);
            s.insert(s.end(), v.begin(), v.end());
        }
    };
    play(10);
    // Where the pause comes the tone is mid-wave: 10 buffers are not a whole number of
    // its periods.
    const size_t pauseAt = s.size();
    silenced = true;
    play(4);
    silenced = false;
    play(4);
    gApu = nullptr;
    const int toneStep = largestStep(s, 5 * 1024, pauseAt);
    EXPECT_NEAR(toneStep, 15 * 492, 15 * 492 * 0.02);
    EXPECT_LE(largestStep(s, pauseAt - 1, pauseAt + 1), toneStep) << "the pause";
    EXPECT_LE(largestStep(s, pauseAt + 4 * 1024 - 1, s.size()), toneStep) << "the resume and the tone after it";
}

}  // namespace
