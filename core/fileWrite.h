#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Writes a file the user keeps (settings, battery RAM, save states) beside the old one
// as a temporary file, flushed to disk, then renamed over it and the folder flushed: a
// failed write never destroys the old file, and the new one keeps the old one's
// permissions. The temporary file is path + ".tmp", or a short name of its own in the
// same folder when that name would be too long for the folder; it is always a new file,
// so a link or another file put in its place is never written through. Returns false
// when nothing was replaced; problem then holds the system's reason.
bool writeFileReplacing(const std::string& path, const uint8_t* data, size_t size, std::string& problem);
bool writeFileReplacing(const std::string& path, const uint8_t* data, size_t size);

// The system's text for an errno value; unlike strerror, safe on any thread (screenshots
// are written on worker threads).
std::string systemReason(int error);

// The log line of a write that failed: "Cannot write " path ": " problem.
std::string failedWriteLine(const std::string& path, const std::string& problem);
