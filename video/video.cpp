#include "video/video.h"

#include "core/palette.h"

video* gVideo = nullptr;

video::video() {
    setDefaultPalette(palette);
    gLinks.video = this;
}

video::~video() {
    finishConversions();
    clearPack();
    if (gLinks.video == this) gLinks.video = nullptr;
}
