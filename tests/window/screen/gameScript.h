#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <map>

#include "tests/window/script.h"
#include "video/video.h"

// How often each colour of the console's palette shows in a picture.
inline std::map<int, int> nesColours(const wxImage& picture) {
    std::map<uint32_t, int> index;
    for (int n = 0; n < 64; ++n) index.emplace(gVideo->palette[n] >> 8, n);
    std::map<int, int> counts;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const uint32_t rgb = picture.GetRed(x, y) << 16 | picture.GetGreen(x, y) << 8 | picture.GetBlue(x, y);
            const auto found = index.find(rgb);
            ++counts[found == index.end() ? -1 : found->second];
        }
    return counts;
}

// Where the game window lies on the screen; empty without one.
inline wxRect gameWindowArea() {
    if (!gVideo->window) return wxRect();
    int x, y, width, height;
    SDL_GetWindowPosition(gVideo->window, &x, &y);
    SDL_GetWindowSize(gVideo->window, &width, &height);
    return wxRect(x, y, width, height);
}
