// The settings harness's target on the inputs it once failed on and on its seeds, in
// the normal test build.

#include "tests/fuzz/fuzzReplay.h"
#include "tests/fuzz/fuzzTargets.h"

namespace {

TEST(fuzzRegressions, settingsReader) { replayRegressions("settings", fuzzSettings); }
TEST(fuzzSeeds, settingsReader) { runSeeds(settingsSeeds(), fuzzSettings); }

}  // namespace
