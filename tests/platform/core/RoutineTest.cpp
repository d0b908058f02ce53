// Routines: waits on frames, scaled and unscaled seconds and conditions; stopping by name.
#include <gtest/gtest.h>

#include "platform/core/World.h"

using namespace xh;

namespace {

struct Runner : Component {
    int steps = 0;
    std::vector<std::string> seen;
    Routine counting(float seconds, bool realtime) {
        for (;;) {
            if (realtime)
                co_await WaitForSecondsRealtime{seconds};
            else
                co_await WaitForSeconds{seconds};
            ++steps;
        }
    }
    Routine frames() {
        seen.push_back("begin");
        co_await WaitForNextFrame{};
        seen.push_back("next");
        co_await WaitForEndOfFrame{};
        seen.push_back("end");
    }
    bool flag = false;
    Routine waitFlag() {
        co_await WaitUntil{[this] { return flag; }};
        seen.push_back("flag");
    }
};

}  // namespace

TEST(RoutineTest, RunsAtOnceThenResumesAfterEachWait) {
    World world;
    auto* r = world.createObject("r")->addComponent<Runner>();
    r->startRoutine("frames", r->frames());
    EXPECT_EQ(r->seen, (std::vector<std::string>{"begin"}));
    bool rendered = false;
    world.frame(1.0 / 60, [&] {
        rendered = true;
        EXPECT_EQ(r->seen.size(), 2u);  // resumed in the update phase, before render
    });
    EXPECT_TRUE(rendered);
    EXPECT_EQ(r->seen, (std::vector<std::string>{"begin", "next", "end"}));
    EXPECT_FALSE(r->isRoutineRunning("frames"));
}

TEST(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroUnscaledGoOn) {
    World world;
    auto* scaled = world.createObject("s")->addComponent<Runner>();
    auto* real = world.createObject("u")->addComponent<Runner>();
    scaled->startRoutine("tick", scaled->counting(0.1f, false));
    real->startRoutine("tick", real->counting(0.1f, true));
    world.time().setTimeScale(0);
    for (int i = 0; i < 60; ++i) world.frame(1.0 / 60);
    EXPECT_EQ(scaled->steps, 0);
    EXPECT_GE(real->steps, 9);
    EXPECT_LE(real->steps, 10);
}

TEST(RoutineTest, StopByNameEndsOnlyThatName) {
    World world;
    auto* r = world.createObject("r")->addComponent<Runner>();
    r->startRoutine("a", r->counting(0.0f, false));
    r->startRoutine("b", r->waitFlag());
    world.frame(1.0 / 60);
    int before = r->steps;
    r->stopRoutine("a");
    EXPECT_FALSE(r->isRoutineRunning("a"));
    EXPECT_TRUE(r->isRoutineRunning("b"));
    world.frame(1.0 / 60);
    EXPECT_EQ(r->steps, before);
    r->flag = true;
    world.frame(1.0 / 60);
    EXPECT_EQ(r->seen, (std::vector<std::string>{"flag"}));
}

TEST(RoutineTest, RoutinesEndWithTheirObject) {
    World world;
    GameObject* go = world.createObject("r");
    auto* r = go->addComponent<Runner>();
    r->startRoutine("a", r->counting(0.0f, false));
    EXPECT_EQ(world.routines().count(), 1u);
    world.destroy(go);
    world.frame(1.0 / 60);
    EXPECT_EQ(world.routines().count(), 0u);
}
