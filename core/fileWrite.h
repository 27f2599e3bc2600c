#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Writes a file the user keeps (settings, battery RAM, save states) beside the old one
// as path + ".tmp", flushed to disk, then renamed over it: a failed write never
// destroys the old file. Returns false when nothing was replaced.
bool writeFileReplacing(const std::string& path, const uint8_t* data, size_t size);
