#include "video/video.h"

video* gVideo = nullptr;

video::video() { gLinks.video = this; }

video::~video() {
    if (gLinks.video == this) gLinks.video = nullptr;
}
