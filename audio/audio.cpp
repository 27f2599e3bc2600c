#include "audio/audio.h"

audio* gAudio = nullptr;
