#pragma once
#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/gameSession.h"
#include "core/globals.h"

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

// The steps of several parts, in order.
inline std::vector<script::step> joined(std::initializer_list<std::vector<script::step>> parts) {
    std::vector<script::step> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
