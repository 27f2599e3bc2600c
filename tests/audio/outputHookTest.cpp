#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "audio/outputHook.h"
#include "core/apu.h"
#include "core/globals.h"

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
    gApu = unit.get();
    std::atomic<bool> silenced{true};
    std::vector<uint8_t> buffer(4096, 0x55);
    audioOutputHook(&silenced, buffer.data(), static_cast<int>(buffer.size()));
    for (uint16_t v : values(buffer)) ASSERT_EQ(v, 32768);

    silenced = false;
    audioOutputHook(&silenced, buffer.data(), static_cast<int>(buffer.size()));
    const std::vector<uint16_t> loud = values(buffer);
    EXPECT_EQ(*std::max_element(loud.begin(), loud.end()), 34935) << "the pulse at volume 15";
    gApu = nullptr;
}

}  // namespace
