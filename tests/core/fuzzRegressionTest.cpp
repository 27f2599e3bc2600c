// The ROM and state harnesses' targets on the inputs they once failed on and on their
// seeds, in the normal test build.

#include "tests/fuzz/fuzzReplay.h"
#include "tests/fuzz/fuzzTargets.h"

namespace {

TEST(fuzzRegressions, romLoader) { replayRegressions("rom", fuzzRomLoader); }
TEST(fuzzRegressions, stateLoader) { replayRegressions("state", fuzzStateLoader); }
TEST(fuzzSeeds, romLoader) { runSeeds(romSeeds(), fuzzRomLoader); }
TEST(fuzzSeeds, stateLoader) { runSeeds(stateSeeds(), fuzzStateLoader); }

}  // namespace
