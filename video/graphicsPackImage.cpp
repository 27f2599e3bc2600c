#include "base/strings.h"
#include "video/pngImage.h"
#include "video/video.h"

uint64_t video::packPixelsHeld() const {
    uint64_t held = 0;
    for (const std::vector<uint32_t>& pixels : packPixels.distinct()) held += pixels.size();
    return held;
}

void video::appendPackImage(const std::string& fileName, uint64_t& charged) {
    // An image that cannot be read keeps its place (0x0, no pixels), so the indexes of
    // the images after it and of the mappings keep their meaning, and its line is saved.
    packImage image;
    image.fileName = fileName;
    decodedImage decoded;
    const std::string path = packFilePath(packFolder, fileName);
    uint64_t cost = 0;
    if (!path.empty() && charged < packPixelLimit && decodePng(path, packPixelLimit - charged, decoded, cost)) {
        image.width = decoded.width;
        image.height = decoded.height;
    }
    charged += cost;
    packImages.push_back(image);
    packPixels.push_back(std::move(decoded.words));
}

void video::addPackImage(const std::string& fileName) {
    // The editor adds a file the user picked, one at a time: only what the pack holds counts.
    uint64_t charged = packPixelsHeld();
    appendPackImage(fileName, charged);
    packEdited();
}
