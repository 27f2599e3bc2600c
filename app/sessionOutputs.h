#pragma once

// Hands the game session the program's own video, audio and clock, which the core
// reaches only through its session links. Needs gVideo and gAudio.
void connectSessionOutputs();
// Before gVideo and gAudio go.
void disconnectSessionOutputs();
