#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "audio/outputHook.h"
#include "core/apu.h"
#include "core/globals.h"

namespace {

// The mixer thread runs the output hook while the emulation thread silences and
// unsilences it between register writes and APU runs. The first buffer mixed wholly
// inside a silenced stretch fades the sound out; every later one is silence. The
// sanitizer fails the run on any unsynchronised access.
TEST(audioHookThreads, silencingRacesNothing) {
    auto unit = std::make_unique<apu>();
    unit->reset();
    prepareApuOutput(*unit);
    gApu = unit.get();

    std::atomic<bool> silenced{false};
    std::atomic<uint32_t> stretch{0};  // odd while silenced
    std::atomic<bool> done{false};
    std::atomic<int> silentBuffers{0}, loudBuffers{0}, leaks{0};
    std::thread mixer([&] {
        std::vector<uint8_t> buffer(1024);  // longer than the fade
        uint32_t fadedIn = 0;                // the stretch the last buffer lay wholly inside
        while (!done) {
            const uint32_t before = stretch.load();
            audioOutputHook(&silenced, buffer.data(), static_cast<int>(buffer.size()));
            const bool wholly = before == stretch.load() && (before & 1);
            bool quiet = true;
            for (size_t i = 0; i < buffer.size(); i += 2)
                if ((buffer[i] | buffer[i + 1] << 8) != 32768) quiet = false;
            if (wholly && fadedIn == before && !quiet) ++leaks;
            if (wholly && !outputQuiet()) ++leaks;  // it ends faded
            fadedIn = wholly ? before : 0;
            ++(quiet ? silentBuffers : loudBuffers);
        }
    });

    const uint8_t pulse[][2] = {{0x15, 0x01}, {0x00, 0xBF}, {0x02, 0xFD}, {0x03, 0x08}};
    for (int i = 0; i < 400; ++i) {
        for (const auto& w : pulse) unit->writeRegister(w[0], w[1]);
        const uint32_t end = unit->cycles + 20000;
        for (uint32_t t = unit->cycles + 3; t <= end; t += 3) unit->advance(t);
        unit->sync();
        mixFrameForDevice(*unit);
        if (i % 40 == 0) {
            // Silenced: the flag first, then the stretch is marked.
            silenced = true;
            ++stretch;
        } else if (i % 40 == 20) {
            ++stretch;
            silenced = false;
        }
    }
    done = true;
    mixer.join();
    gApu = nullptr;
    EXPECT_EQ(leaks.load(), 0);
    EXPECT_GT(silentBuffers.load(), 0);
    EXPECT_GT(loudBuffers.load(), 0);
}

}  // namespace
