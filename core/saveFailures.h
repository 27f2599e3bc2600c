#pragma once
#include <string>
#include <vector>

// A write of the player's progress (the battery file, the save state) that failed.
// Each is logged when it happens; the main window tells the player of them once the
// game has ended, since a message during the game would stall it, and the log may be
// unwritable too.
struct saveFailure {
    enum kind { batteryFile, stateFile };
    kind what;
    std::string path;
    std::string problem;  // the system's reason
};

// Logs the failure and keeps it for the main window, once per file.
void reportSaveFailure(saveFailure::kind what, const std::string& path, const std::string& problem);
// The failures kept since the last call, oldest first.
std::vector<saveFailure> takeSaveFailures();
