#pragma once
#include <cstdint>

// What a running game needs from the subsystems around the core. The core links
// neither OpenGL nor the mixer, so the program hands the session adapters of its video
// and audio objects; tests hand it fakes. Every link may be null: the session then
// runs without that part.

// The game window and its picture.
class sessionVideo {
public:
    virtual ~sessionVideo() = default;
    // Before the first instruction: loads the pack data, opens the window, starts the
    // frame clock.
    virtual void beginSession() = 0;
    // While a frame is complete, in every pass: presents it once it is due, otherwise
    // draws nothing and reports the frame not due.
    virtual void drawFrame() = 0;
    // Set by the last drawFrame when the frame was not due yet.
    virtual bool frameNotDue() const = 0;
    // After a presented frame that the game moves on from.
    virtual void prepareFrame() = 0;
    // After the last pass: closes the window.
    virtual void endSession() = 0;
};

// The sound output.
class sessionAudio {
public:
    virtual ~sessionAudio() = default;
    // Once the game objects are reset: opens the mixer and installs the sound hook,
    // not silenced.
    virtual void start() = 0;
    // Before SDL shuts down and before the game objects go: the hook no longer runs.
    virtual void stop() = 0;
    // Silence in place of the game's sound, with the pack's channels paused; false
    // resumes both. Called from the session's thread or its stall watch, one at a time,
    // only between start and stop.
    virtual void setSilenced(bool silenced) = 0;
};

struct sessionLinks {
    sessionVideo* video = nullptr;
    sessionAudio* audio = nullptr;
    // The main window's events, served from inside the loop (the loop holds the GUI
    // thread until the game ends).
    void (*serveWindowEvents)() = nullptr;
    // Microseconds of a monotonic clock; null: the standard steady clock.
    int64_t (*clockMicroseconds)() = nullptr;
    // Gives up the processor while a frame is not due; null: sleeps a millisecond.
    void (*yieldProcessor)() = nullptr;
};

extern sessionLinks gSessionLinks;
