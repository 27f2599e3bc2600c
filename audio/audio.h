#pragma once

// The audio object: for now the settings the settings file carries.
class audio {
public:
    bool usePack = true;
};

extern audio* gAudio;
