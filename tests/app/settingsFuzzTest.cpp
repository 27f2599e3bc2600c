// The settings harness's target on the inputs it once failed on and on its seeds, in
// the normal test build.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/fuzz/fuzzTargets.h"
#include "tests/fuzz/regressionInputs.h"

namespace {

TEST(fuzzRegressions, settingsReader) {
    const std::vector<std::string> files = regressionInputs("settings");
    ASSERT_FALSE(files.empty()) << "no regression inputs for the settings reader";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(fuzzSettings(input.data(), input.size()), "");
    }
}

TEST(fuzzSeeds, settingsReader) {
    for (const std::vector<uint8_t>& seed : settingsSeeds()) EXPECT_EQ(fuzzSettings(seed.data(), seed.size()), "");
}

}  // namespace
