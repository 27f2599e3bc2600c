// The audio harnesses' targets on the inputs they once failed on and on their seeds, in
// the normal test build.

#include "tests/fuzz/fuzzReplay.h"
#include "tests/fuzz/fuzzTargets.h"

namespace {

TEST(fuzzRegressions, audioPack) { replayRegressions("audio", fuzzAudioPack); }
TEST(fuzzSeeds, audioPack) { runSeeds(audioPackSeeds(), fuzzAudioPack); }
TEST(fuzzRegressions, audioFile) { replayRegressions("audiofile", fuzzAudioFile); }
TEST(fuzzSeeds, audioFile) { runSeeds(audioFileSeeds(), fuzzAudioFile); }

}  // namespace
