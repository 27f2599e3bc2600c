// The audio pack harness's target on the inputs it once failed on and on its seeds, in
// the normal test build.

#include <gtest/gtest.h>

#include "tests/fuzz/fuzzTargets.h"
#include "tests/fuzz/regressionInputs.h"
#include "tests/support/inesImage.h"

namespace {

TEST(fuzzRegressions, audioPack) {
    const std::vector<std::string> files = regressionInputs("audio");
    ASSERT_FALSE(files.empty()) << "no regression inputs for the audio pack";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> input = readFileBytes(file);
        EXPECT_EQ(fuzzAudioPack(input.data(), input.size()), "");
    }
}

TEST(fuzzSeeds, audioPack) {
    const std::vector<std::vector<uint8_t>> seeds = audioPackSeeds();
    ASSERT_FALSE(seeds.empty());
    for (size_t i = 0; i < seeds.size(); ++i) EXPECT_EQ(fuzzAudioPack(seeds[i].data(), seeds[i].size()), "") << i;
}

}  // namespace
