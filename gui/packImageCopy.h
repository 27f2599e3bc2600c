#pragma once
#include <string>

class video;

// Adds a picked image file to the pack: the image is saved, in the format the name's
// extension names, into the pack model's own folder under the picked file's name, or
// under a free one ("hills-2.png") when another file there has that name, and is then
// appended with video::addPackImage. The pack's own file is added as it stands. False,
// with nothing written or added, when the file is no image the toolkit reads, the pack
// was never loaded, or the copy cannot be written.
bool addPickedPackImage(video& v, const std::string& pickedPath, std::string& fileName);
