#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// Requests the hot keys raise for the video subsystem; video owns the instance.
struct videoRequests {
    bool singleCaptureRequest = false;
    bool generateDataRequest = false;
    bool continuousCapture = false;
    int32_t continuousFrameCount = 0;
};

// What the core needs from the subsystems around it. Every pointer may be null, so
// tests, the ROM runner and the benchmark run the core with no window and no mixer.
struct coreLinks {
    bool chrRamMatch = false;                         // video's CHR-RAM tile matching
    std::string* gamePath = nullptr;                  // config's last ROM path
    std::string programFolder = ".";                  // config's program folder
    uint8_t (*onRamWrite)(uint16_t address, uint8_t value) = nullptr;  // audio rules
    videoRequests* video = nullptr;
    std::atomic<bool>* channelFinished = nullptr;     // audio's channel-finished flag
    void (*resumeTrack)() = nullptr;                  // audio's resume of a paused track
    void (*refreshRamViewer)() = nullptr;             // main window's RAM viewer
    void (*writeLog)(const std::string& message) = nullptr;  // the run's log file
};

extern coreLinks gLinks;
