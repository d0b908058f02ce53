// Routines: waits on frames, scaled and unscaled seconds and conditions; stopping by name.
#include <gtest/gtest.h>

#include "platform/core/World.h"

using namespace xh;

namespace {

// Routine bodies are members here so that they can leave their progress in fields the tests read
// between frames.
struct Runner : Component {
    int steps = 0;
    std::vector<std::string> seen;
    // Never returns by itself: it ends only when stopped or when its object goes. The count goes
    // up after the wait, so steps is the number of waits completed.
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
    // The condition reads the flag through this each time it is polled, so a test can release the
    // routine by setting the field from outside.
    Routine waitFlag() {
        co_await WaitUntil{[this] { return flag; }};
        seen.push_back("flag");
    }
};

}  // namespace

// The body runs up to its first co_await before startRoutine() returns, which is why "begin" is
// there without any frame. One frame then carries it through both remaining waits.
TEST(RoutineTest, RunsAtOnceThenResumesAfterEachWait) {
    World world;
    auto* r = world.createObject("r")->addComponent<Runner>();
    r->startRoutine("frames", r->frames());
    EXPECT_EQ(r->seen, (std::vector<std::string>{"begin"}));
    // Shows that the callback ran at all; otherwise the expectation inside it could be skipped
    // unnoticed.
    bool rendered = false;
    world.frame(1.0 / 60, [&] {
        rendered = true;
        // The entries are "begin" and "next"; "end" is added only after rendering.
        EXPECT_EQ(r->seen.size(), 2u);  // resumed in the update phase, before render
    });
    EXPECT_TRUE(rendered);
    EXPECT_EQ(r->seen, (std::vector<std::string>{"begin", "next", "end"}));
    // A routine that has run to its end no longer counts as running under its name.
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
    // Sixty frames make one second, room for ten waits of 0.1 s. The range allows for rounding to
    // push the last one past the loop.
    EXPECT_GE(real->steps, 9);
    EXPECT_LE(real->steps, 10);
}

TEST(RoutineTest, StopByNameEndsOnlyThatName) {
    World world;
    auto* r = world.createObject("r")->addComponent<Runner>();
    r->startRoutine("a", r->counting(0.0f, false));
    r->startRoutine("b", r->waitFlag());
    world.frame(1.0 / 60);
    // Taken before the stop, so an equal count after another frame proves that "a" was not resumed
    // again.
    int before = r->steps;
    r->stopRoutine("a");
    EXPECT_FALSE(r->isRoutineRunning("a"));
    EXPECT_TRUE(r->isRoutineRunning("b"));
    world.frame(1.0 / 60);
    EXPECT_EQ(r->steps, before);
    // Set between frames; the next frame's poll sees it, and the body goes on within that same
    // frame.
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

namespace {

// Conditions and bodies that start or stop routines while the scheduler walks its list.
struct Meddler : Component {
    std::vector<std::string> seen;
    int polls = 0;
    // Endless, so the scheduler's count tells whether it was stopped.
    Routine idle() {
        for (;;) co_await WaitForNextFrame{};
    }
    // The routine is stopped while its own condition is still executing, so what the condition
    // uses must outlive that call. "self resumed" must never be recorded.
    Routine stopsItself() {
        co_await WaitUntil{[this] {
            ++polls;
            stopRoutine("self");
            return false;
        }};
        seen.push_back("self resumed");
    }
    // Returning true lets this routine carry on after it has stopped its neighbours on both sides.
    Routine stopsOthers() {
        co_await WaitUntil{[this] {
            stopRoutine("idle");
            stopRoutine("late");
            return true;
        }};
        seen.push_back("stopper");
    }
    // All 64 share one name, and all 64 are expected to be running afterwards: starting a name
    // again does not replace the earlier routine.
    Routine startsMany() {
        co_await WaitUntil{[this] {
            for (int i = 0; i < 64; ++i) startRoutine("spawned", idle());
            return true;
        }};
        seen.push_back("starter");
    }
    Routine bodyStopsAndStarts() {
        co_await WaitForNextFrame{};
        stopRoutine("idle");
        startRoutine("idle", idle());
        seen.push_back("body");
    }
    // Stops every routine of the component, the polling one included, and marks the object for
    // destruction. The true it then returns must not resume a stopped routine.
    Routine destroysItsObject() {
        co_await WaitUntil{[this] {
            stopAllRoutines();
            world().destroy(&gameObject());
            return true;
        }};
    }
    // The name is taken by value because a coroutine keeps its parameters across suspensions; a
    // reference to the caller's temporary would dangle by the time it is recorded.
    Routine marker(std::string name) {
        co_await WaitForNextFrame{};
        seen.push_back(name);
    }
};

}  // namespace

TEST(RoutineTest, ConditionsAndBodiesMayStartAndStopRoutinesDuringThePass) {
    struct Case {
        const char* what;
        std::function<void(Meddler&)> begin;
        std::vector<std::string> seenAfterTwoFrames;
        // Counts the whole world: in the restart case only the new "idle" is left, as "body" and
        // "after" have finished.
        size_t runningAfter;
    };
    const std::vector<Case> cases = {
        {"a condition stops its own routine", [](Meddler& m) { m.startRoutine("self", m.stopsItself()); }, {}, 0},
        {"a condition stops routines before and after it",
         [](Meddler& m) {
             // The start order matters: it puts one victim before the stopper and one after it.
             m.startRoutine("idle", m.idle());
             m.startRoutine("stopper", m.stopsOthers());
             m.startRoutine("late", m.marker("late"));
         },
         {"stopper"},
         0},
        {"a condition starts enough routines to grow the list",
         [](Meddler& m) {
             m.startRoutine("starter", m.startsMany());
             m.startRoutine("after", m.marker("after"));
         },
         {"starter", "after"},
         64},
        {"a body stops and restarts a routine",
         [](Meddler& m) {
             m.startRoutine("idle", m.idle());
             m.startRoutine("body", m.bodyStopsAndStarts());
             m.startRoutine("after", m.marker("after"));
         },
         {"body", "after"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        auto* m = world.createObject("m")->addComponent<Meddler>();
        c.begin(*m);
        world.frame(1.0 / 60);
        // The second frame gives a full pass to whatever the first one started or stopped.
        world.frame(1.0 / 60);
        EXPECT_EQ(m->seen, c.seenAfterTwoFrames);
        EXPECT_EQ(world.routines().count(), c.runningAfter);
    }
}

TEST(RoutineTest, AConditionThatDestroysItsObjectEndsTheRoutineSafely) {
    World world;
    GameObject* go = world.createObject("m");
    auto* m = go->addComponent<Meddler>();
    m->startRoutine("idle", m->idle());
    m->startRoutine("gone", m->destroysItsObject());
    // Destruction is deferred, so the object still exists while the condition returns. Afterwards
    // "idle" has to be gone as well.
    world.frame(1.0 / 60);
    world.frame(1.0 / 60);
    EXPECT_EQ(world.routines().count(), 0u);
}
