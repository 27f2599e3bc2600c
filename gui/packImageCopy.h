#pragma once
#include <string>

class video;

// Adds an image file the user picked to the pack: the picture is copied, in the format
// the name's extension names, into the pack model's own folder under the picked file's
// name, or under a free one ("hills_2.png") when another picture there has that name,
// and is then appended with video::addPackImage. The pack's own file, or a file there
// with the same picture, is added as it stands. False, with nothing written or added,
// when the file is no PNG image the pack can read, the pack was not loaded for this
// game, or the copy cannot be written.
bool addPickedPackImage(video& v, const std::string& pickedPath, std::string& fileName);
