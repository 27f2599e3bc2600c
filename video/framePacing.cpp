#include "video/video.h"

bool video::frameDue() {
    const double now = static_cast<double>(pacingClock());
    if (now - frameDeadline < frameInterval) {
        frameNotDue = true;
        return false;
    }
    frameNotDue = false;
    // The deadline moves by exactly one period, so a frame that was a little late
    // takes nothing from the next; after a long stall (a modal dialog) the missed
    // frames are not replayed back to back.
    frameDeadline += frameInterval;
    if (now - frameDeadline > maxLateFrames * frameInterval) frameDeadline = now;
    return true;
}
