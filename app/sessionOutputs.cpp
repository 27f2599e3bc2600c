#include "app/sessionOutputs.h"

#include "app/platform.h"
#include "audio/audio.h"
#include "core/sessionLinks.h"

namespace {

class audioOutput : public sessionAudio {
public:
    void start() override { gAudio->start(); }
    void stop() override { gAudio->stop(); }
    void setSilenced(bool silenced) override { gAudio->setSilenced(silenced); }
};

audioOutput audioAdapter;

}  // namespace

void connectSessionOutputs() {
    gSessionLinks.audio = &audioAdapter;
    // The clock video paces frames by, so a stall is measured on the same time line.
    gSessionLinks.clockMicroseconds = monotonicMicroseconds;
}

void disconnectSessionOutputs() {
    gSessionLinks.video = nullptr;
    gSessionLinks.audio = nullptr;
    gSessionLinks.clockMicroseconds = nullptr;
}
