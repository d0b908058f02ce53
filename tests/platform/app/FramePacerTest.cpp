#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/FramePacer.h"

namespace xh {
namespace {

constexpr double kPeriod = 1.0 / 60;

// Plays `frames` frames on a fake clock: each takes work(i) seconds, then the loop waits as the
// pacer says (waking exactly then) or, with a vblank, until the display's next refresh. Returns
// the times frames started, the last one's end included.
std::vector<double> play(int frames, const std::function<double(int)>& work, double vblank = 0) {
    FramePacer pacer;
    std::vector<double> starts{0};
    double t = 0;
    for (int i = 0; i < frames; ++i) {
        t += work(i);
        if (vblank > 0) t = std::ceil(t / vblank - 1e-9) * vblank;  // the present waits for the refresh
        t = std::max(t, pacer.nextStart(t, kPeriod));
        starts.push_back(t);
    }
    return starts;
}

double rate(const std::vector<double>& starts) {
    return double(starts.size() - 1) / (starts.back() - starts.front());
}

TEST(FramePacer, HoldsSixtyHertzOnAverageWithoutVblank) {
    struct Case {
        const char* name;
        std::function<double(int)> work;
    } cases[] = {
        {"light frames", [](int) { return 0.004; }},
        {"frames just inside the budget", [](int) { return kPeriod - 0.001; }},
        // One frame in five runs 6 ms over; the others make it up.
        {"overruns made up", [](int i) { return i % 5 == 0 ? kPeriod + 0.006 : 0.008; }},
        {"jittery", [](int i) { return 0.002 + 0.012 * double((i * 7919) % 100) / 100; }},
    };
    for (const Case& c : cases) {
        std::vector<double> starts = play(600, c.work);
        EXPECT_NEAR(rate(starts), 60.0, 0.1) << c.name;
        // Never faster than the rate: after the first frame (whose start the pacer does not see)
        // no two frames start less than a period apart, unless one is catching up after an overrun.
        if (std::string(c.name) != "overruns made up") {
            for (size_t i = 2; i < starts.size(); ++i)
                EXPECT_GE(starts[i] - starts[i - 1], kPeriod - 1e-9) << c.name << " frame " << i;
        }
    }
}

TEST(FramePacer, AFrameFarBehindStartsTheScheduleAfresh) {
    // Frame 10 takes a quarter of a second (a hitch); the frames after it do not hurry.
    std::vector<double> starts = play(40, [](int i) { return i == 10 ? 0.25 : 0.004; });
    for (size_t i = 12; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], kPeriod, 1e-9) << i;
}

TEST(FramePacer, FollowsAVblankInsteadOfDriftingAgainstIt) {
    // Displays a little faster and slower than 60 Hz: frames keep to the display's refresh, one
    // frame per refresh, and none waits for a second one.
    for (double hz : {60.02, 59.94}) {
        const double vblank = 1.0 / hz;
        std::vector<double> starts = play(
            6000, [](int) { return 0.006; }, vblank);
        for (size_t i = 1; i < starts.size(); ++i)
            ASSERT_LT(starts[i] - starts[i - 1], 1.5 * vblank) << hz << " Hz, frame " << i;
        EXPECT_NEAR(rate(starts), hz, 0.01);
    }
}

TEST(FramePacer, NoRateNoWait) {
    FramePacer pacer;
    EXPECT_EQ(pacer.nextStart(1.0, 0), 1.0);
    EXPECT_EQ(pacer.nextStart(1.001, -1), 1.001);
    // A rate again starts from the frame at hand.
    EXPECT_EQ(pacer.nextStart(2.0, kPeriod), 2.0);
    EXPECT_NEAR(pacer.nextStart(2.004, kPeriod), 2.0 + kPeriod, 1e-12);
}

}  // namespace
}  // namespace xh
