// Frame pacing on a clock the test sets; no window is needed (drawFrame paces the
// same without one).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "video/video.h"

namespace {

int64_t fakeNow = 0;
int64_t fakeClock() { return fakeNow; }

class framePacing : public ::testing::Test {
protected:
    void SetUp() override {
        v = std::make_unique<video>();
        v->pacingClock = fakeClock;
        fakeNow = 5000000;
        v->frameDeadline = static_cast<double>(fakeNow);
    }
    // Calls drawFrame at `at` microseconds after the start (the clock ticks in whole
    // microseconds, so a fraction rounds up); true when it drew.
    bool drawAt(double at) {
        fakeNow = 5000000 + static_cast<int64_t>(std::ceil(at));
        v->drawFrame();
        return !v->frameNotDue;
    }
    static constexpr double interval = 1e6 / 60.0988;
    std::unique_ptr<video> v;
};

TEST_F(framePacing, framesAreDueAtTheNtscRateFromTheLastDeadline) {
    EXPECT_DOUBLE_EQ(v->frameInterval, interval);
    EXPECT_FALSE(drawAt(0));
    EXPECT_TRUE(v->frameNotDue);
    EXPECT_FALSE(drawAt(16000));  // 16 ms is not a frame
    EXPECT_FALSE(drawAt(16639));
    EXPECT_TRUE(drawAt(16640));
    EXPECT_FALSE(v->frameNotDue);
    // The deadline moved by one period, not to the clock: the next frame is due at
    // two periods from the start although this one was drawn late.
    EXPECT_DOUBLE_EQ(v->frameDeadline, 5000000 + interval);
    EXPECT_FALSE(drawAt(33278));
    EXPECT_TRUE(drawAt(33279));
    // A thousand frames later the deadline has not drifted from the rate.
    for (int frame = 3; frame <= 1002; ++frame) ASSERT_TRUE(drawAt(frame * interval + 1)) << frame;
    EXPECT_NEAR(v->frameDeadline - 5000000, 1002 * interval, 1e-3);
}

TEST_F(framePacing, aFewLateFramesAreDrawnBackToBack) {
    // 4.5 periods late: the four frames due by now come at once, then the pace resumes.
    int drawn = 0;
    while (drawAt(4.5 * interval)) ++drawn;
    EXPECT_EQ(drawn, 4);
    EXPECT_DOUBLE_EQ(v->frameDeadline, 5000000 + 4 * interval);
    EXPECT_TRUE(drawAt(5 * interval));
}

TEST_F(framePacing, aLongStallMovesTheDeadlineToNowInsteadOfReplayingFrames) {
    int drawn = 0;
    while (drawAt(100000)) ++drawn;  // a 100 ms modal dialog
    EXPECT_EQ(drawn, 1);
    EXPECT_DOUBLE_EQ(v->frameDeadline, 5000000 + 100000.0);
    EXPECT_FALSE(drawAt(100000 + interval - 1));
    EXPECT_TRUE(drawAt(100000 + interval));
}

TEST_F(framePacing, withoutAnIntervalEveryFrameIsDue) {
    v->frameInterval = 0;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(drawAt(0));
}

}  // namespace
