#pragma once
#include <cstdint>
#include <string>

// The few operating-system services the program needs, in one place.

// Folder of the running executable, without a trailing separator.
std::string executableFolder();
// Microseconds of a monotonic clock since its first use in the process; it never goes
// back and does not restart with SDL.
int64_t monotonicMicroseconds();
// Current local time formatted with strftime.
std::string localTimeText(const char* format);
// Creates one folder level; an existing folder is not an error.
void createFolder(const std::string& path);
// The path made absolute against the current folder, so every folder derived from it
// names the same place later; an empty path stays empty.
std::string absolutePath(const std::string& path);
