// A status timer ends by its own rule and keeps nothing of the step that ended it.
#include <gtest/gtest.h>

#include <vector>

#include "Scripts/battle/StatusTimer.h"

using namespace xh;

namespace {

using Counts = StatusTimer::Counts;

// The steps a timer runs before it ends, and what it reads between them.
struct Case {
    const char* what;
    Counts counts;
    float start;   // seconds left (Left)
    float length;  // seconds to last (Lasting)
    float dt;
    int steps;  // the step it ends in, from 1
};

TEST(StatusTimer, EndsInTheStepItsRuleIsMetAndReadsOffAndZero) {
    const Case cases[] = {
        // 0.25 is exact in binary: the fourth step reaches 1 exactly, and reaching ends a Lasting timer.
        {"lasting ends on reaching its length", Counts::Lasting, 0, 1, 0.25f, 4},
        {"lasting runs past a length between steps", Counts::Lasting, 0, 0.6f, 0.25f, 3},
        {"left ends on reaching 0", Counts::Left, 1, 0, 0.25f, 4},
        {"left runs past 0 between steps", Counts::Left, 0.6f, 0, 0.25f, 3},
        {"left from nothing ends at once", Counts::Left, 0, 0, 0.25f, 1},
        {"left from less than nothing ends at once", Counts::Left, -2, 0, 0.25f, 1},
    };
    for (const Case& c : cases) {
        StatusTimer t(c.counts);
        t.start(c.start);
        ASSERT_TRUE(t.on()) << c.what;
        int ended = 0;
        for (int step = 1; step <= 10 && !ended; ++step)
            if (t.run(c.dt, c.length)) ended = step;
        EXPECT_EQ(ended, c.steps) << c.what;
        EXPECT_FALSE(t.on()) << c.what;
        EXPECT_EQ(t.seconds(), 0) << c.what << ": the overshoot is dropped";
        EXPECT_FALSE(t.run(c.dt, c.length)) << c.what << ": an ended timer stays ended";
    }
}

TEST(StatusTimer, CountsOnlyWhileOnAndAStartBeginsAfresh) {
    StatusTimer burn(Counts::Lasting);
    EXPECT_FALSE(burn.run(1, 0.5f)) << "off: nothing runs";
    burn.start();
    burn.run(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(burn.seconds(), 0.25f);
    burn.start();  // a new hit restarts the tint
    EXPECT_EQ(burn.seconds(), 0);
    EXPECT_FALSE(burn.run(0.25f, 0.5f));
    EXPECT_TRUE(burn.run(0.25f, 0.5f));

    StatusTimer push(Counts::Left);
    push.start(1);
    push.run(0.5f);
    push.start(0.75f);  // pushed again: the new time, not what was left
    EXPECT_FLOAT_EQ(push.seconds(), 0.75f);

    StatusTimer cooling(Counts::Lasting, 1);
    EXPECT_FALSE(cooling.on());
    EXPECT_EQ(cooling.seconds(), 1) << "an idle timer may hold a reading until it starts";
}

}  // namespace
