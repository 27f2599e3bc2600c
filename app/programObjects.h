#pragma once
#include <string>

// The long-lived objects of a run, shared by the program and the game launcher so both
// start a game from the same state.

// Checks that SDL starts (shutting it down again) and, if it does, creates input,
// video, audio, cartridge, system memory and config in this order; config reads the
// settings file of the program folder (empty: the executable's folder). False, with
// nothing created, when SDL cannot start. SDL without a sound device starts without
// its audio: the objects are made and one log line says why games will be silent.
bool createProgramObjects(const std::string& programFolder);
// Deletes config first, which writes the settings file, then input, audio, video, the
// cartridge (unloaded) and system memory; each pointer is cleared.
void destroyProgramObjects();
