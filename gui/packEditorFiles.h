#pragma once
#include <functional>
#include <string>

#include <wx/image.h>

// Image files of the graphics pack editor.

// A PNG file, as the pack reads its images (whatever its name, no larger than a pack
// may hold); invalid when it cannot be read. A failure shows no box: the page simply
// shows nothing.
wxImage readImageQuietly(const std::string& path);
// Writes an image in the format its file name's extension names, through a temporary
// file renamed over the old one. False when nothing was written.
bool writeImageFile(const wxImage& image, const std::string& path);
// Whether two images hold the same pixels.
bool sameImage(const wxImage& a, const wxImage& b);

// The last element of a path.
std::string lastPathElement(const std::string& path);
// The name itself when it is free, else the first free of name_2, name_3, ... (before
// the extension); a name is taken when its file exists in the folder or taken says so.
std::string freeFileName(const std::string& folder, const std::string& name,
                         const std::function<bool(const std::string&)>& taken);
