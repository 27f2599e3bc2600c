// The graphics pack, pack image and editor data harnesses' targets on the inputs they
// once failed on and on their seeds, in the normal test build.

#include "tests/fuzz/fuzzReplay.h"
#include "tests/fuzz/fuzzTargets.h"

namespace {

TEST(fuzzRegressions, graphicsPack) { replayRegressions("pack", fuzzGraphicsPack); }
TEST(fuzzRegressions, packImage) { replayRegressions("image", fuzzPackImage); }
TEST(fuzzRegressions, editorData) { replayRegressions("editor", fuzzEditorData); }
TEST(fuzzSeeds, graphicsPack) { runSeeds(graphicsPackSeeds(), fuzzGraphicsPack); }
TEST(fuzzSeeds, packImage) { runSeeds(packImageSeeds(), fuzzPackImage); }
TEST(fuzzSeeds, editorData) { runSeeds(editorDataSeeds(), fuzzEditorData); }

}  // namespace
