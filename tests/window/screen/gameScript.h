#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "core/gameSession.h"
#include "core/globals.h"
#include "video/video.h"

// A test's steps, run one by one from a timer inside the toolkit's own event loop, as
// a user's clicks arrive: before a game from the loop itself, during one from the
// window's service inside "Start game". A step returns true when it is done.
class script {
public:
    using step = std::function<bool()>;

    void run(std::vector<step> list, std::chrono::seconds limit) {
        steps = std::move(list);
        deadline = std::chrono::steady_clock::now() + limit;
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
        timer.Start(20);
        loop.Run();
        timer.Stop();
    }

private:
    // A step may hold the loop for a whole game (a click's handler runs the game), so
    // the script moves past a step before running it, and the ticks the game serves
    // run the steps after it.
    void tick() {
        if (next < steps.size() && std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "step " << next << " did not finish in time";
            if (gGameSession) gGameSession->running = false;
            next = steps.size();
        }
        if (next == steps.size()) {
            if (!gGameSession) loop.Exit();
            return;
        }
        const size_t current = next++;
        if (!steps[current]() && next == current + 1) next = current;
    }

    std::vector<step> steps;
    size_t next = 0;
    std::chrono::steady_clock::time_point deadline;
    wxTimer timer;
    wxGUIEventLoop loop;
};

inline std::vector<script::step> joined(std::initializer_list<std::vector<script::step>> parts) {
    std::vector<script::step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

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
