#include "gui/packImageCopy.h"

#include <filesystem>

#include "base/platform.h"
#include "base/strings.h"
#include "gui/packEditorFiles.h"
#include "video/video.h"

bool addPickedPackImage(video& v, const std::string& pickedPath, std::string& fileName) {
    // Copies go only into the folder of the pack as loaded for this game.
    if (!v.packMatchesCartridge()) return false;
    const wxImage image = readImageQuietly(pickedPath);
    const std::string name = lastPathElement(pickedPath);
    const std::string existing = packFilePath(v.packFolder, name);
    if (!image.IsOk() || existing.empty()) return false;
    createFolder(v.packFolder);

    // A file of that name that other mappings use is never overwritten: unless it is
    // the picked file or holds the same picture, the copy takes a free name.
    std::string added = name;
    std::error_code ec;
    const bool reuse = std::filesystem::exists(existing, ec) && (std::filesystem::equivalent(existing, pickedPath, ec) ||
                                                                 sameImage(readImageQuietly(existing), image));
    if (!reuse) {
        added = freeFileName(v.packFolder, name, [](const std::string&) { return false; });
        const std::string path = packFilePath(v.packFolder, added);
        if (path.empty() || !writeImageFile(image, path)) return false;
    }
    v.addPackImage(added);
    fileName = added;
    return true;
}
