#pragma once
#include <string>

struct programFolders;

// Appends one line to this run's log file; does nothing before config exists. Any
// thread may call it: screenshots are converted and written on worker threads.
void writeLog(const std::string& message);
// Sets gProgramFolders (null when config goes) under the lock writeLog holds, so no
// line is written while the folders change.
void setLogFolders(programFolders* folders);
