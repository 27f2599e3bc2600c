#include "app/sessionOutputs.h"

#include "audio/audio.h"
#include "base/platform.h"
#include "core/sessionLinks.h"
#include "video/video.h"

namespace {

// Called only from the thread that runs the loop, which is the one the game window's
// OpenGL context is current on.
class videoOutput : public sessionVideo {
public:
    void beginSession() override { gVideo->beginSession(); }
    void drawFrame() override { gVideo->drawFrame(); }
    bool frameNotDue() const override { return gVideo->frameNotDue; }
    void prepareFrame() override { gVideo->prepareFrame(); }
    void endSession() override { gVideo->endSession(); }
};

class audioOutput : public sessionAudio {
public:
    void start() override { gAudio->start(); }
    void stop() override { gAudio->stop(); }
    void setSilenced(bool silenced) override { gAudio->setSilenced(silenced); }
};

videoOutput videoAdapter;
audioOutput audioAdapter;

}  // namespace

void connectSessionOutputs() {
    gSessionLinks.video = &videoAdapter;
    gSessionLinks.audio = &audioAdapter;
    // The clock video paces frames by, so a stall is measured on the same time line.
    gSessionLinks.clockMicroseconds = monotonicMicroseconds;
}

void disconnectSessionOutputs() {
    gSessionLinks.video = nullptr;
    gSessionLinks.audio = nullptr;
    gSessionLinks.clockMicroseconds = nullptr;
}
