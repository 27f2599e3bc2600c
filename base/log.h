#pragma once
#include <string>

// Appends one line to this run's log file; does nothing before config exists.
void writeLog(const std::string& message);
