#include <SDL_image.h>

#include "base/strings.h"
#include "video/video.h"

namespace {

// Larger images are refused: an atlas never needs them and their sizes would overflow.
constexpr int maxImageSide = 16384;

// Decodes any image SDL_image reads into words R<<24 | G<<16 | B<<8 | A, top row first.
bool decodeImage(const std::string& path, packImage& image, std::vector<uint32_t>& pixels) {
    SDL_Surface* decoded = IMG_Load(path.c_str());
    if (!decoded) return false;
    SDL_Surface* rgba = nullptr;
    if (decoded->w <= maxImageSide && decoded->h <= maxImageSide)
        rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return false;
    image.width = rgba->w;
    image.height = rgba->h;
    pixels.resize(size_t(rgba->w) * size_t(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
        uint32_t* out = pixels.data() + size_t(y) * size_t(rgba->w);
        for (int x = 0; x < rgba->w; ++x, row += 4)
            out[x] = uint32_t(row[0]) << 24 | uint32_t(row[1]) << 16 | uint32_t(row[2]) << 8 | row[3];
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace

void video::addPackImage(const std::string& fileName) {
    // An image that cannot be read keeps its place (0x0, no pixels), so the indexes of
    // the images after it and of the mappings keep their meaning, and its line is saved.
    packImage image;
    image.fileName = fileName;
    std::vector<uint32_t> pixels;
    const std::string path = packFilePath(packFolder, fileName);
    if (path.empty() || !decodeImage(path, image, pixels)) {
        image.width = 0;
        image.height = 0;
        pixels.clear();
    }
    packImages.push_back(image);
    packPixels.push_back(std::move(pixels));
    packEdited();
}
