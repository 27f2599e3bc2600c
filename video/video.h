#pragma once
#include <cstdint>

#include "core/coreLinks.h"

// The video object: for now its settings and the requests the hot keys raise.
class video : public videoRequests {
public:
    video();
    ~video();

    int32_t screenSizeMode = 1;     // 0 256x240, 1 512x480, 2 1024x960, 3 custom
    int32_t customWidth = 256;
    int32_t customHeight = 240;
    bool usePack = true;
    uint8_t recordMode = 0;         // 0 automatic, 1 manual, 2 none
    bool ignoreEdgeTiles = false;
    bool chrRamMatch = false;
    int32_t captureRate = 5;
};

extern video* gVideo;
