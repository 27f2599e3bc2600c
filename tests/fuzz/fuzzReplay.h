#pragma once
// A harness's target in the normal test build: on every input it once failed on, kept in
// tests/fuzz/regressions/<harness>/, and on its seeds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fuzz/regressionInputs.h"
#include "tests/support/inesImage.h"

using fuzzTarget = std::string (*)(const uint8_t*, size_t);

inline void replayRegressions(const std::string& harness, fuzzTarget run) {
    const std::vector<std::string> files = regressionInputs(harness);
    ASSERT_FALSE(files.empty()) << "no regression inputs for " << harness;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> input = readFileBytes(file);
        EXPECT_EQ(run(input.data(), input.size()), "");
    }
}

inline void runSeeds(const std::vector<std::vector<uint8_t>>& seeds, fuzzTarget run) {
    ASSERT_FALSE(seeds.empty());
    for (size_t i = 0; i < seeds.size(); ++i) EXPECT_EQ(run(seeds[i].data(), seeds[i].size()), "") << "seed " << i;
}
