#pragma once
#include <string>

// The longest a synthesised file (a tracker module, a MIDI file) is kept: past it the
// rest is cut, so that a few bytes that hold a note of hours cost no more.
constexpr unsigned mostSynthesisedSeconds = 10 * 60;

inline std::string synthesisCut() {
    return "cut at " + std::to_string(mostSynthesisedSeconds / 60) + " minutes, the most a synthesised file may play";
}
