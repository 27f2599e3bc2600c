#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/apu.h"
#include "core/globals.h"

namespace {

void playAsStored(uint8_t* buffer, int len, int) { apuAudioHook(nullptr, buffer, len); }
// From the cushion, silenced for a stretch now and then.
void playForDevice(uint8_t* buffer, int len, int call) { synthesiseForDevice(*gApu, buffer, len, call % 1000 > 800); }

// The mixer thread runs the hook while the emulation thread writes registers, runs the
// APU (which stores ring samples and clocks the frame sequencer), resets it and loads
// states into it. The sanitizer fails the run on any unsynchronised access.
class apuThreads : public ::testing::TestWithParam<void (*)(uint8_t*, int, int)> {};

TEST_P(apuThreads, hookAndEmulationShareTheApuSafely) {
    auto unit = std::make_unique<apu>();
    unit->reset();
    prepareApuOutput(*unit);
    gApu = unit.get();

    std::atomic<bool> started{false};
    std::atomic<int> loudFrames{0};
    std::thread mixer([&] {
        std::vector<uint8_t> buffer(256);
        started = true;
        for (int call = 0; call < 20000; ++call) {
            GetParam()(buffer.data(), static_cast<int>(buffer.size()), call);
            for (size_t i = 0; i < buffer.size(); i += 4)
                if ((buffer[i] | buffer[i + 1] << 8) != 32768) ++loudFrames;
        }
    });
    while (!started) std::this_thread::yield();

    const uint8_t setup[][2] = {{0x15, 0x1F}, {0x00, 0xBF}, {0x02, 0xFD}, {0x03, 0x08}, {0x04, 0x7F},
                                {0x06, 0x40}, {0x07, 0x09}, {0x08, 0xFF}, {0x0A, 0x60}, {0x0B, 0x08},
                                {0x0C, 0x3F}, {0x0E, 0x04}, {0x0F, 0x08}, {0x10, 0x4F}, {0x11, 0x40}};
    stateWriter saved;
    // Long runs between writes leave the frame-sequencer clocks unordered by the
    // register writes' locking, so only the lock they take themselves protects them.
    for (int i = 0; i < 300; ++i) {
        for (const auto& w : setup) unit->writeRegister(w[0], static_cast<uint8_t>(w[1] ^ (i & 0x07)));
        unit->writeRegister(0x01, static_cast<uint8_t>(0x80 | (i & 0x7F)));
        unit->writeRegister(0x17, static_cast<uint8_t>(i & 0x80));
        // Step by step, as the emulation pass advances it, with a sync at the end.
        const uint32_t end = unit->cycles + 40000;
        for (uint32_t t = unit->cycles + 3; t <= end; t += 3) unit->advance(t);
        unit->sync();
        // A device plays what the frame ends mix for it.
        if (GetParam() == playForDevice) mixFrameForDevice(*unit);
        unit->readStatus();
        if (i % 50 == 10) {
            saved.data.clear();
            unit->saveState(saved);
        }
        if (i % 50 == 30) {
            stateReader in(saved.data.data(), saved.data.size());
            EXPECT_TRUE(unit->loadState(in));
        }
        if (i % 100 == 99) unit->reset();
    }
    mixer.join();
    gApu = nullptr;
    EXPECT_GT(loudFrames.load(), 0);
    EXPECT_LE(unit->ringCount(), static_cast<uint32_t>(apuRingSize));
}

INSTANTIATE_TEST_SUITE_P(hooks, apuThreads, ::testing::Values(playAsStored, playForDevice),
                         [](const ::testing::TestParamInfo<apuThreads::ParamType>& hook) {
                             return hook.param == playAsStored ? "asStored" : "forADevice";
                         });

}  // namespace
