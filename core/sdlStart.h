#pragma once
#include <string>

// Starts SDL's timer, audio, video and joystick, as the program and every game do. When
// only the audio cannot start (no usable sound device) SDL starts without it and the
// program runs silent; audioProblem then says why. False when SDL cannot start at all.
bool startSdl(std::string& audioProblem);
