#pragma once
#include <memory>

#include "tools/romtest/runner.h"

// The ROM runner's --video gl: the real video object in a game window of the given
// size, drawing every frame at once (no pacing) and nothing recorded or replaced.
std::unique_ptr<framePicture> makeGlPicture(int width, int height);

class video;
// A video object's settings for such a window, before its beginSession.
void setUnpacedBareWindow(video& v, int width, int height);
