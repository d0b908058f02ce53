// Frame order, lifecycle, deferred destroy and Refs of the scene core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Assert.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"

using namespace xh;

namespace {

std::vector<std::string>* gTrace = nullptr;

struct Tracer : Component {
    std::string id;
    explicit Tracer(std::string i) : id(std::move(i)) {}
    void put(const std::string& what) {
        if (gTrace) gTrace->push_back(id + "." + what);
    }
    void awake() override { put("awake"); }
    void start() override { put("start"); }
    void fixedUpdate() override { put("fixed"); }
    void update() override { put("update"); }
    void onDestroy() override { put("destroy"); }
};

// Records the step order as seen by a system.
struct TraceSystem : System {
    void beginFrame(World&) override { gTrace->push_back("input"); }
    void fixedStep(World&) override { gTrace->push_back("physics"); }
    void update(World&) override { gTrace->push_back("tweens"); }
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { gTrace = &trace; }
    void TearDown() override { gTrace = nullptr; }
    std::vector<std::string> trace;
    World world;
};

}  // namespace

TEST_F(WorldTest, FrameRunsPhasesInDocumentedOrder) {
    world.addSystem(std::make_unique<TraceSystem>());
    GameObject* a = world.createObject("a");
    a->addComponent<Tracer>("a");
    GameObject* b = world.createObject("b");
    b->addComponent<Tracer>("b");
    trace.clear();
    // 0.04 s of real time is exactly two fixed steps.
    world.frame(0.04, [&] { trace.push_back("render"); });
    std::vector<std::string> want = {"input",   "a.start", "b.start",  "a.fixed",  "b.fixed", "physics", "a.fixed",
                                     "b.fixed", "physics", "a.update", "b.update", "tweens",  "render"};
    EXPECT_EQ(trace, want);
}

TEST_F(WorldTest, EveryAwakeRunsBeforeAnyStartWhenASceneIsBuilt) {
    for (int i = 0; i < 3; ++i) world.createObject("o")->addComponent<Tracer>(std::to_string(i));
    world.frame(1.0 / 60);
    ASSERT_GE(trace.size(), 6u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(trace[static_cast<size_t>(i)], std::to_string(i) + ".awake");
    for (int i = 3; i < 6; ++i) EXPECT_EQ(trace[static_cast<size_t>(i)], std::to_string(i - 3) + ".start");
}

TEST_F(WorldTest, SixtyHertzFramesGiveFiftyStepsPerSecond) {
    for (int i = 0; i < 60; ++i) world.frame(1.0 / 60);
    EXPECT_EQ(world.time().fixedStepCount(), 50);
    // A stall is caught up by at most a quarter second.
    world.frame(10.0);
    EXPECT_EQ(world.time().fixedStepCount(), 50 + 12);
}

TEST_F(WorldTest, TimeScaleZeroStopsFixedStepsButNotFrames) {
    world.time().setTimeScale(0);
    for (int i = 0; i < 30; ++i) world.frame(1.0 / 60);
    EXPECT_EQ(world.time().fixedStepCount(), 0);
    EXPECT_NEAR(world.time().unscaledTime(), 0.5, 1e-9);
    EXPECT_EQ(world.time().time(), 0.0);
}

TEST_F(WorldTest, DestroyIsDeferredAndRefsReadEmptyAfterwards) {
    struct Killer : Component {
        Ref<GameObject> victim;
        bool sawAliveAfterDestroy = false;
        void fixedUpdate() override {
            if (!victim) return;
            world().destroy(victim.get());
            sawAliveAfterDestroy = static_cast<bool>(victim);
        }
    };
    GameObject* victim = world.createObject("victim");
    GameObject* child = world.createObject("child", victim);
    child->addComponent<Tracer>("child");
    Ref<GameObject> victimRef = victim, childRef = child;
    auto* killer = world.createObject("killer")->addComponent<Killer>();
    killer->victim = victim;
    trace.clear();
    world.fixedStepOnce();
    EXPECT_TRUE(killer->sawAliveAfterDestroy);  // still there within the step
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef);  // children go with their parent
    EXPECT_EQ(world.objectCount(), 1u);
    // The child never ran after being marked; it was told it is going.
    EXPECT_EQ(trace.back(), "child.destroy");
}

TEST_F(WorldTest, InactiveObjectsRunNothingAndStartWhenActivated) {
    GameObject* parent = world.createObject("parent");
    GameObject* child = world.createObject("child", parent);
    child->addComponent<Tracer>("c");
    parent->setActive(false);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    trace.clear();
    world.frame(0.02);
    EXPECT_TRUE(trace.empty());
    parent->setActive(true);
    world.frame(0.02);
    EXPECT_EQ(trace, (std::vector<std::string>{"c.start", "c.fixed", "c.update"}));
}

TEST_F(WorldTest, AWaitingStartRunsOnceItsComponentCanRun) {
    // Steps with nothing changing pass first, so a start that is only looked at again after a
    // change still sees each kind of change.
    struct Case {
        const char* name;
        std::function<void(GameObject&holder, GameObject&parked, Tracer&c)> park, wake;
    };
    const std::vector<Case> cases = {
        {"parent activated", [](GameObject& h, GameObject&, Tracer&) { h.setActive(false); },
         [](GameObject& h, GameObject&, Tracer&) { h.setActive(true); }},
        {"component enabled", [](GameObject&, GameObject&, Tracer& c) { c.setEnabled(false); },
         [](GameObject&, GameObject&, Tracer& c) { c.setEnabled(true); }},
        {"moved under an active parent", [](GameObject& h, GameObject& p, Tracer&) { h.setParent(&p, false); },
         [](GameObject& h, GameObject&, Tracer&) { h.setParent(nullptr, false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        World w;
        GameObject* parked = w.createObject("parked");
        parked->setActive(false);
        // Another waiting one ahead of it, removed while it waits.
        GameObject* decoy = w.createObject("decoy", parked);
        decoy->addComponent<Tracer>("decoy");
        GameObject* holder = w.createObject("holder");
        auto* c = holder->addComponent<Tracer>("c");
        k.park(*holder, *parked, *c);
        w.frame(0.02);
        w.destroy(decoy);
        trace.clear();
        // Quiet frames, but with newcomers joining: they start, the parked one does not.
        for (int i = 0; i < 3; ++i) {
            w.createObject("new")->addComponent<Tracer>("n" + std::to_string(i));
            w.frame(0.02);
            EXPECT_EQ(std::count(trace.begin(), trace.end(), "n" + std::to_string(i) + ".start"), 1);
            EXPECT_EQ(std::count(trace.begin(), trace.end(), "c.start"), 0);
            trace.clear();
        }
        k.wake(*holder, *parked, *c);
        w.frame(0.02);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "c.start"), 1);
        EXPECT_EQ(trace.front(), "c.start");
    }
}

TEST_F(WorldTest, ComponentsWithOnlySomeHooksKeepCreationOrderThroughRemovals) {
    // Components that have only the default of a hook drop out of that hook's round; the rest
    // still run in creation order, also once removals have compacted the rounds, and kinds
    // already found to lack a hook still run the one they have when more of them come.
    struct FixedOnly : Component {
        std::string id;
        explicit FixedOnly(std::string i) : id(std::move(i)) {}
        void fixedUpdate() override { gTrace->push_back(id + ".fixed"); }
    };
    struct FrameOnly : Component {
        std::string id;
        explicit FrameOnly(std::string i) : id(std::move(i)) {}
        void update() override { gTrace->push_back(id + ".update"); }
    };
    struct Plain : Component {};
    std::vector<GameObject*> objects;
    for (int i = 0; i < 300; ++i) {
        GameObject* go = world.createObject("o");
        const std::string id = std::to_string(i);
        if (i % 3 == 0) go->addComponent<FixedOnly>(id);
        if (i % 3 == 1) go->addComponent<FrameOnly>(id);
        go->addComponent<Plain>();
        objects.push_back(go);
    }
    world.frame(0.02);
    for (int i = 0; i < 300; ++i)
        if (i % 10 >= 2) world.destroy(objects[static_cast<size_t>(i)]);
    world.flushDestroyed();
    world.createObject("late")->addComponent<Tracer>("late");
    world.createObject("late2")->addComponent<FrameOnly>("late2");
    world.createObject("late3")->addComponent<FixedOnly>("late3");
    world.frame(0.02);  // starts the newcomers
    trace.clear();
    world.frame(0.02);
    std::vector<std::string> want;
    for (int i = 0; i < 300; ++i)
        if (i % 10 < 2 && i % 3 == 0) want.push_back(std::to_string(i) + ".fixed");
    want.emplace_back("late.fixed");
    want.emplace_back("late3.fixed");
    for (int i = 0; i < 300; ++i)
        if (i % 10 < 2 && i % 3 == 1) want.push_back(std::to_string(i) + ".update");
    want.emplace_back("late.update");
    want.emplace_back("late2.update");
    EXPECT_EQ(trace, want);
    EXPECT_TRUE(world.countersAgree());
}

TEST(TransformTest, ParentingKeepsWorldOrLocalPlacement) {
    World world;
    GameObject* layer = world.createObject("layer");
    layer->transform().setPosition({10, 0, 0});
    layer->transform().setLocalRotation(90);
    GameObject* a = world.createObject("a");
    a->transform().setPosition({1, 2, 0});

    a->setParent(layer, true);
    EXPECT_NEAR(a->transform().position().x, 1, 1e-5);
    EXPECT_NEAR(a->transform().position().y, 2, 1e-5);

    GameObject* b = world.createObject("b");
    b->transform().setPosition({1, 0, 0});
    b->setParent(layer, false);  // local stays (1,0): rotated 90 degrees about (10,0)
    EXPECT_NEAR(b->transform().position().x, 10, 1e-5);
    EXPECT_NEAR(b->transform().position().y, 1, 1e-5);
    EXPECT_NEAR(b->transform().up().x, -1, 1e-5);

    ASSERT_EQ(layer->transform().childCount(), 2);
    EXPECT_EQ(layer->findChild("b"), b);
    EXPECT_EQ(b->getComponentInParent<Component>(), nullptr);
}

TEST(TransformTest, WorldPositionIsTheAncestorsMatrixAppliedWhateverTheyAreLeftAs) {
    // position() takes a short cut under layers at their parents' origins; it must give the very
    // floats the full product gives (signs of zeros included), and notice when a layer moves,
    // turns or scales, and when it is put back.
    struct Step {
        const char* what;
        std::function<void(Transform& top, Transform& mid)> change;
    };
    const std::vector<Step> steps = {
        {"both at the origin", [](Transform&, Transform&) {}},
        {"the top moved",
         [](Transform& t, Transform&) {
             t.setLocalPosition({3, -2, 0});
         }},
        {"the top back", [](Transform& t, Transform&) { t.setLocalPosition({}); }},
        {"the middle turned", [](Transform&, Transform& m) { m.setLocalRotation(30); }},
        {"the middle unturned", [](Transform&, Transform& m) { m.setLocalRotation(0); }},
        {"the middle scaled",
         [](Transform&, Transform& m) {
             m.setLocalScale({2, 2, 1});
         }},
        {"the middle unscaled",
         [](Transform&, Transform& m) {
             m.setLocalScale({1, 1, 1});
         }},
        {"the top at a negative zero",
         [](Transform& t, Transform&) {
             t.setLocalPosition({-0.0f, 0, -0.0f});
         }},
        {"the top turned by a negative zero",
         [](Transform& t, Transform&) {
             t.setLocalPosition({});
             t.setLocalRotation(-0.0f);
         }},
    };
    World world;
    GameObject* top = world.createObject("top");
    GameObject* mid = world.createObject("mid", top);
    GameObject* deep = world.createObject("deep", mid);
    GameObject* shallow = world.createObject("shallow", top);
    auto same = [](float a, float b) { return a == b && std::signbit(a) == std::signbit(b); };
    for (const Step& s : steps) {
        s.change(top->transform(), mid->transform());
        for (GameObject* leaf : {deep, shallow})
            for (Vec3 local : {Vec3{1.5f, -2.25f, 0.5f}, Vec3{-0.0f, 0, -0.0f}, Vec3{0, -0.0f, 0}}) {
                SCOPED_TRACE(testing::Message()
                             << s.what << ", " << leaf->name() << " at " << local.x << " " << local.y);
                leaf->transform().setLocalPosition(local);
                const Vec3 want = leaf->transform().parent()->localToWorld().apply(local);
                const Vec3 got = leaf->transform().position();
                EXPECT_TRUE(same(got.x, want.x) && same(got.y, want.y) && same(got.z, want.z))
                    << got.x << " " << got.y << " " << got.z << " instead of " << want.x << " " << want.y << " "
                    << want.z;
            }
    }
}

TEST(TransformTest, ComponentLookupSearchesAncestors) {
    struct Marker : Component {};
    World world;
    GameObject* root = world.createObject("root");
    auto* m = root->addComponent<Marker>();
    GameObject* leaf = world.createObject("leaf", world.createObject("mid", root));
    EXPECT_EQ(leaf->getComponent<Marker>(), nullptr);
    EXPECT_EQ(leaf->getComponentInParent<Marker>(), m);
    std::vector<Marker*> all;
    root->getComponentsInChildren(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST(GameObjectTest, ComponentLookupFindsTheFirstOfAKindAlsoAfterAnAnswerWasGiven) {
    struct Shape : Component {};
    struct Round : Shape {};
    struct Square : Shape {};
    World world;
    GameObject* go = world.createObject("o");
    EXPECT_EQ(go->getComponent<Shape>(), nullptr);
    EXPECT_EQ(go->getComponent<Round>(), nullptr);
    // Asked before, answered "none": a component added since is found all the same.
    auto* square = go->addComponent<Square>();
    auto* round = go->addComponent<Round>();
    EXPECT_EQ(go->getComponent<Shape>(), square);  // the first that is one, in the order added
    EXPECT_EQ(go->getComponent<Round>(), round);
    EXPECT_EQ(go->getComponent<Shape>(), square);  // and again, from what it remembered
    // A lookup from a component's awake() sees itself and what came before.
    struct Looker : Component {
        Shape* sawShape = nullptr;
        Component* sawSelf = nullptr;
        void awake() override {
            sawShape = getComponent<Shape>();
            sawSelf = getComponent<Looker>();
        }
    };
    auto* looker = go->addComponent<Looker>();
    EXPECT_EQ(looker->sawShape, square);
    EXPECT_EQ(looker->sawSelf, looker);
    // The search of a subtree finds every one, remembered or not, in order.
    auto* child = world.createObject("child", go)->addComponent<Round>();
    for (int asked = 0; asked < 2; ++asked) {
        std::vector<Shape*> shapes;
        go->getComponentsInChildren(shapes);
        EXPECT_EQ(shapes, (std::vector<Shape*>{square, round, child}));
    }
    auto* later = go->addComponent<Round>();
    std::vector<Round*> rounds;
    go->getComponentsInChildren(rounds);
    EXPECT_EQ(rounds, (std::vector<Round*>{round, later, child}));
}

TEST(PrefabTest, InstantiateBuildsFreshCopiesAtThePlace) {
    struct Counter : Component {
        int value = 0;
    };
    World world;
    Prefab prefab{"thing", [](World& w) {
                      GameObject* go = w.createObject("thing");
                      go->setTag("item");
                      go->addComponent<Counter>()->value = 7;
                      w.createObject("part", go);
                      return go;
                  }};
    GameObject* a = world.instantiate(prefab, {3, 4, 0}, 45);
    GameObject* b = world.instantiate(prefab, {-1, 0, 0}, 0);
    a->getComponent<Counter>()->value = 1;
    EXPECT_EQ(b->getComponent<Counter>()->value, 7);
    EXPECT_EQ(a->transform().position(), (Vec3{3, 4, 0}));
    EXPECT_FLOAT_EQ(a->transform().rotation(), 45);
    EXPECT_TRUE(b->compareTag("item"));
    EXPECT_EQ(b->transform().childCount(), 1);
}

TEST(RandomTest, RangesAreHalfOpenForIntsAndClosedForFloats) {
    Random r(42);
    bool sawLo = false;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLo |= v == 0;
        float f = r.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLo);
    EXPECT_EQ(r.range(5, 5), 5);
    Random a(7), b(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

TEST_F(WorldTest, CompactingAfterManyRemovalsKeepsTheSurvivorsInCreationOrder) {
    // Enough removals to pass the compaction threshold (a quarter of the list and more than 64),
    // with survivors spread between the holes, then again after new objects joined the end.
    std::vector<GameObject*> objects;
    for (int i = 0; i < 400; ++i) {
        GameObject* go = world.createObject("o" + std::to_string(i));
        go->addComponent<Tracer>(std::to_string(i));
        objects.push_back(go);
    }
    world.fixedStepOnce();
    std::vector<std::string> expected;
    for (int i = 0; i < 400; ++i) {
        if (i % 5 == 0)
            expected.push_back(std::to_string(i) + ".fixed");
        else
            world.destroy(objects[static_cast<size_t>(i)]);
    }
    world.flushDestroyed();
    for (int i = 400; i < 410; ++i) {
        world.createObject("o" + std::to_string(i))->addComponent<Tracer>(std::to_string(i));
        expected.push_back(std::to_string(i) + ".fixed");
    }
    world.fixedStepOnce();  // starts the newcomers
    trace.clear();
    world.fixedStepOnce();
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(world.objectCount(), 90u);
}

namespace {

// Counts the changes it is told of while watching.
struct Watcher : Component {
    int told = 0;
    void watch(bool on) { setWatching(on); }
    void onWatchedChange() override { ++told; }
};

}  // namespace

// A watching component hears of its own object's changes and of its ancestors' activity and
// parenting, not of an ancestor being moved; after it stops watching it hears nothing.
TEST_F(WorldTest, WatchersHearTheirObjectsChanges) {
    struct Case {
        const char* name;
        std::function<void(GameObject* parent, GameObject* self, Watcher* w)> change;
        bool heard;
    };
    const Case cases[] = {
        {"moved",
         [](GameObject*, GameObject* s, Watcher*) {
             s->transform().setLocalPosition({1, 0, 0});
         },
         true},
        {"turned", [](GameObject*, GameObject* s, Watcher*) { s->transform().setLocalRotation(30); }, true},
        {"deactivated", [](GameObject*, GameObject* s, Watcher*) { s->setActive(false); }, true},
        {"parent deactivated", [](GameObject* p, GameObject*, Watcher*) { p->setActive(false); }, true},
        {"reparented", [](GameObject*, GameObject* s, Watcher*) { s->setParent(nullptr); }, true},
        {"disabled", [](GameObject*, GameObject*, Watcher* w) { w->setEnabled(false); }, true},
        {"destroyed", [](GameObject*, GameObject* s, Watcher*) { s->world().destroy(s); }, true},
        {"parent destroyed", [](GameObject* p, GameObject*, Watcher*) { p->world().destroy(p); }, true},
        {"parent moved",
         [](GameObject* p, GameObject*, Watcher*) {
             p->transform().setLocalPosition({1, 0, 0});
         },
         false},
        {"enabled as it was", [](GameObject*, GameObject*, Watcher* w) { w->setEnabled(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool watching : {true, false}) {
            World w;
            GameObject* parent = w.createObject("parent");
            GameObject* self = w.createObject("self", parent);
            auto* watcher = self->addComponent<Watcher>();
            watcher->watch(true);
            watcher->watch(watching);
            c.change(parent, self, watcher);
            EXPECT_EQ(watcher->told > 0, watching && c.heard) << (watching ? "watching" : "not watching");
        }
    }
}

TEST_F(WorldTest, DormantComponentsAreSkippedAndWokenOnesRunAtTheirPlace) {
    // "waker" wakes "early" and "late" from its fixedUpdate: "late" comes after it and runs in
    // that same step at its own place; "early" has had its turn and runs from the next step on.
    struct Waker : Component {
        std::vector<Component*> wake;
        void fixedUpdate() override {
            gTrace->push_back("waker.fixed");
            for (Component* c : wake) c->setDormant(false);
            wake.clear();
        }
    };
    auto* early = world.createObject("early")->addComponent<Tracer>("early");
    auto* waker = world.createObject("waker")->addComponent<Waker>();
    auto* late = world.createObject("late")->addComponent<Tracer>("late");
    auto* sleeper = world.createObject("sleeper")->addComponent<Tracer>("sleeper");
    GameObject* doomed = world.createObject("doomed");
    doomed->addComponent<Tracer>("doomed")->setDormant(true);  // before it has even started
    EXPECT_TRUE(late->fixedUpdateFollows(*waker));
    EXPECT_FALSE(early->fixedUpdateFollows(*waker));
    world.fixedStepOnce();
    for (Component* c : std::initializer_list<Component*>{early, late, sleeper}) c->setDormant(true);
    world.destroy(doomed);  // goes while dormant
    trace.clear();
    world.fixedStepOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"waker.fixed", "doomed.destroy"}));
    waker->wake = {early, late};
    trace.clear();
    world.fixedStepOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"waker.fixed", "late.fixed"}));
    trace.clear();
    world.frame(0.02);  // the frame hook is not put to sleep
    EXPECT_EQ(trace, (std::vector<std::string>{"early.fixed", "waker.fixed", "late.fixed", "early.update",
                                               "late.update", "sleeper.update"}));
    // A compaction keeps the marks with their components.
    GameObject* filler = world.createObject("filler");
    for (int i = 0; i < 200; ++i) filler->addComponent<Tracer>("f");
    world.frame(0.02);
    world.destroy(filler);
    world.flushDestroyed();
    trace.clear();
    world.fixedStepOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"early.fixed", "waker.fixed", "late.fixed"}));
    sleeper->setDormant(false);
    trace.clear();
    world.fixedStepOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"early.fixed", "waker.fixed", "late.fixed", "sleeper.fixed"}));
}

TEST_F(WorldTest, AStartThatWakesOtherWaitingOnesStartsThoseFurtherOnInTheSamePass) {
    // All three wait, hidden. Once s may run, its start shows a (created before it) and b
    // (after): b starts in that same pass, a at the next look at the waiting starts.
    struct Shower : Component {
        std::vector<GameObject*> show;
        void start() override {
            gTrace->push_back("s.start");
            for (GameObject* go : show) go->setActive(true);
        }
    };
    GameObject* a = world.createObject("a");
    a->addComponent<Tracer>("a");
    GameObject* s = world.createObject("s");
    auto* shower = s->addComponent<Shower>();
    GameObject* b = world.createObject("b");
    b->addComponent<Tracer>("b");
    for (GameObject* go : {a, s, b}) go->setActive(false);
    shower->show = {a, b};
    world.frame(0.02);
    world.frame(0.02);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "s.start"), 0);
    trace.clear();
    s->setActive(true);
    world.frame(0.02);
    EXPECT_EQ(trace, (std::vector<std::string>{"s.start", "b.start", "b.fixed", "a.start", "a.update", "b.update"}));
}

TEST_F(WorldTest, AnOverrideThatCallsTheDefaultFirstStillRunsForEveryInstance) {
    // The common habit of calling the base first must not count as having no hook, for the
    // instance that did it nor for those of its kind made before or after.
    struct Polite : Component {
        std::string id;
        explicit Polite(std::string i) : id(std::move(i)) {}
        void fixedUpdate() override {
            Component::fixedUpdate();
            gTrace->push_back(id + ".fixed");
        }
        void update() override {
            Component::update();
            gTrace->push_back(id + ".update");
        }
    };
    // A kind that inherits its hook from a base that has one.
    struct Inherits : Polite {
        using Polite::Polite;
    };
    world.createObject("a")->addComponent<Polite>("a");
    world.createObject("b")->addComponent<Inherits>("b");
    world.frame(0.02);
    world.createObject("c")->addComponent<Polite>("c");
    trace.clear();
    world.frame(0.02);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.fixed", "b.fixed", "c.fixed", "a.update", "b.update", "c.update"}));
}

#if XH_ASSERTS
TEST(WorldDeathTest, FlushingInsideAStepIsRefused) {
    // The step walks the hook list that a flush would shrink under it.
    struct Flusher : Component {
        void fixedUpdate() override { world().flushDestroyed(); }
    };
    EXPECT_DEATH(
        {
            World world;
            world.createObject("f")->addComponent<Flusher>();
            world.frame(0.02);
        },
        "rule broken: !stepping_");
}
#endif

// Flush after flush, a layer keeps exactly its survivors in order; an object destroyed both
// directly and through its parent, or from another's onDestroy, goes once, in the same flush.
TEST_F(WorldTest, FlushesOneAfterAnotherRemoveEachDoomedOnceAndKeepTheRestInOrder) {
    struct Taker : Tracer {
        using Tracer::Tracer;
        GameObject* also = nullptr;
        void onDestroy() override {
            Tracer::onDestroy();
            if (also) world().destroy(also);
        }
    };
    GameObject* layer = world.createObject("layer");
    std::vector<GameObject*> items;
    for (int i = 0; i < 12; ++i) {
        items.push_back(world.createObject(std::to_string(i), layer));
        items.back()->addComponent<Taker>(std::to_string(i));
    }
    GameObject* grandchild = world.createObject("g", items[4]);
    grandchild->addComponent<Tracer>("g");
    items[1]->getComponent<Taker>()->also = items[7];  // dies with 1
    const std::vector<std::vector<int>> rounds = {{1, 4}, {9, 0}, {11}};
    for (const auto& doomed : rounds) {
        for (int i : doomed) world.destroy(items[static_cast<size_t>(i)]);
        if (doomed[0] == 1) world.destroy(grandchild);  // and through its parent, 4
        world.frame(0);
    }
    std::vector<std::string> left;
    for (const Transform* t : layer->transform().children()) left.push_back(t->gameObject().name());
    EXPECT_EQ(left, (std::vector<std::string>{"2", "3", "5", "6", "8", "10"}));
    EXPECT_EQ(world.objectCount(), 7u);
    std::vector<std::string> destroys;
    for (const std::string& s : trace)
        if (s.ends_with(".destroy")) destroys.push_back(s.substr(0, s.size() - 8));
    std::sort(destroys.begin(), destroys.end());
    EXPECT_EQ(destroys, (std::vector<std::string>{"0", "1", "11", "4", "7", "9", "g"}));
}

TEST_F(WorldTest, HandlesToTheRemovedStayEmptyWhenNewcomersTakeTheirMemory) {
    GameObject* old = world.createObject("old");
    Tracer* oldTracer = old->addComponent<Tracer>("old");
    const Ref<GameObject> objectRef = old;
    const Ref<Tracer> tracerRef = oldTracer;
    const Ref<Component> componentRef = oldTracer;
    const auto oldAt = reinterpret_cast<uintptr_t>(old), oldTracerAt = reinterpret_cast<uintptr_t>(oldTracer);
    world.destroy(old);
    world.flushDestroyed();
    GameObject* fresh = world.createObject("fresh");
    Tracer* freshTracer = fresh->addComponent<Tracer>("fresh");
    // What the test is about: the newcomers sit exactly where the removed ones did.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(fresh), oldAt);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(freshTracer), oldTracerAt);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(tracerRef);
    EXPECT_FALSE(componentRef);
    EXPECT_FALSE(objectRef == fresh);
    EXPECT_EQ(fresh->getComponent<Tracer>(), freshTracer);
    trace.clear();
    world.fixedStepOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"fresh.start", "fresh.fixed"}));
}

namespace {

// On its way out it takes another object along, adds a component to its own object and makes
// a new object.
struct Spawner : Tracer {
    using Tracer::Tracer;
    GameObject* also = nullptr;
    void onDestroy() override {
        Tracer::onDestroy();
        if (also) world().destroy(also);
        gameObject().addComponent<Tracer>(id + "+");
        world().createObject("new " + id)->addComponent<Tracer>("new " + id);
    }
};

}  // namespace

TEST_F(WorldTest, AnOnDestroyMayRemoveOthersAddComponentsAndMakeObjectsDuringTheFlush) {
    GameObject* a = world.createObject("a");
    GameObject* b = world.createObject("b");
    a->addComponent<Spawner>("a")->also = b;
    b->addComponent<Spawner>("b");
    const Ref<GameObject> bRef = b;
    world.fixedStepOnce();
    trace.clear();
    world.destroy(a);
    world.flushDestroyed();
    EXPECT_EQ(trace, (std::vector<std::string>{"a.destroy", "a+.awake", "new a.awake", "a+.destroy", "b.destroy",
                                               "b+.awake", "new b.awake", "b+.destroy"}));
    EXPECT_FALSE(bRef);
    EXPECT_EQ(world.objectCount(), 2u);
    EXPECT_TRUE(world.countersAgree());
    trace.clear();
    world.fixedStepOnce();
    EXPECT_EQ(trace, (std::vector<std::string>{"new a.start", "new b.start", "new a.fixed", "new b.fixed"}));
}

TEST(WorldTeardownTest, AWorldGoesWithLiveDoomedAndNewlyMadeObjectsAndItsHandlesReadEmpty) {
    std::vector<std::string> trace;
    gTrace = &trace;
    std::vector<Ref<GameObject>> refs;
    {
        World w;
        for (int i = 0; i < 300; ++i) {
            GameObject* go = w.createObject(std::to_string(i));
            go->addComponent<Tracer>(std::to_string(i));
            refs.emplace_back(go);
        }
        w.fixedStepOnce();
        for (int i = 0; i < 300; i += 2) w.destroy(refs[static_cast<size_t>(i)].get());
        w.flushDestroyed();  // their memory waits in the pool for newcomers
        for (int i = 1; i < 300; i += 6) w.destroy(refs[static_cast<size_t>(i)].get());  // still marked
        GameObject* spawner = w.createObject("s");
        spawner->addComponent<Spawner>("s")->also = refs[3].get();
        refs.emplace_back(spawner);
        trace.clear();
    }
    gTrace = nullptr;
    for (const Ref<GameObject>& r : refs) EXPECT_FALSE(r);
    // Everything still there was told, the objects made on the way out too.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "new s.destroy"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "s+.destroy"), 1);
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const std::string& s) { return s.ends_with(".destroy"); }),
              150 + 3);
}

TEST_F(WorldTest, AnObjectSkipsAContactKindOnceEachOfItsComponentsIsKnownToLackIt) {
    struct EntersOnly : Component {
        void onTriggerEnter2D(Collider2D&) override {}
    };
    auto* other = world.createObject("other")->addComponent<CircleCollider2D>();
    GameObject* go = world.createObject("go");
    EXPECT_EQ(go->unhandledContacts(), 0xFF);  // nothing there to call
    auto* plain = go->addComponent<Tracer>("plain");
    auto* enters = go->addComponent<EntersOnly>();
    constexpr uint8_t kEnter = Component::kNoTriggerEnter, kStay = Component::kNoTriggerStay;
    EXPECT_EQ(go->unhandledContacts(), 0);
    plain->onTriggerEnter2D(*other);
    plain->onTriggerStay2D(*other);
    plain->onTriggerStay2D(*other);  // told twice, counted once
    EXPECT_EQ(go->unhandledContacts(), 0);
    enters->onTriggerEnter2D(*other);
    enters->onTriggerStay2D(*other);
    EXPECT_EQ(go->unhandledContacts(), kStay);
    auto* late = go->addComponent<Tracer>("late");  // not known yet: it may handle them all
    EXPECT_EQ(go->unhandledContacts(), 0);
    late->onTriggerStay2D(*other);
    late->onTriggerEnter2D(*other);
    EXPECT_EQ(go->unhandledContacts(), kStay);
    EXPECT_EQ(late->unhandledContacts(), kEnter | kStay);
}

TEST(WorldChurnTest, HandlesAndLookupsMatchAPlainModelThroughRandomSpawnsAndRemovals) {
    // Memory of the removed goes to newcomers at once: every handle kept must still read what
    // a plain list of the living says, whichever object now sits at its old address.
    struct Tag : Component {
        int id = 0;
    };
    struct Kept {
        Ref<GameObject> object;
        Ref<Tag> tag;
        int id;
    };
    std::mt19937 rng(11);
    World world;
    std::vector<Kept> kept;
    std::vector<bool> alive;  // by id: the model
    std::vector<GameObject*> living;
    for (int op = 0; op < 6000; ++op) {
        const unsigned r = rng() % 10;
        if (r < 5 || living.empty()) {
            GameObject* parent = !living.empty() && rng() % 4 == 0 ? living[rng() % living.size()] : nullptr;
            GameObject* go = world.createObject("o", parent);
            auto* tag = go->addComponent<Tag>();
            tag->id = static_cast<int>(alive.size());
            alive.push_back(true);
            living.push_back(go);
            if (rng() % 2) kept.push_back({go, tag, tag->id});
        } else if (r < 9) {
            const size_t i = rng() % living.size();
            world.destroy(living[i]);
            if (rng() % 3 == 0) {
                // The model: whatever was marked, and all below it, goes.
                std::vector<GameObject*> still;
                for (GameObject* go : living) {
                    bool goes = false;  // marked, or below one marked (also one added since)
                    for (GameObject* up = go; up && !goes; up = up->parent()) goes = up->isDestroying();
                    alive[static_cast<size_t>(go->getComponent<Tag>()->id)] = !goes;
                    if (!goes) still.push_back(go);
                }
                living.swap(still);
                world.flushDestroyed();
            }
        } else if (!kept.empty()) {
            kept.erase(kept.begin() + static_cast<long>(rng() % kept.size()));
        }
        for (const Kept& k : kept) {
            // Marked but not yet flushed still reads as there.
            const bool there = alive[static_cast<size_t>(k.id)];
            ASSERT_EQ(static_cast<bool>(k.object), there) << "op " << op;
            ASSERT_EQ(static_cast<bool>(k.tag), there) << "op " << op;
            if (there) {
                ASSERT_EQ(k.object->getComponent<Tag>()->id, k.id);
            }
        }
    }
    EXPECT_TRUE(world.countersAgree());
}
