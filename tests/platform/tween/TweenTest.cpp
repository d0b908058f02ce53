// Tweens: exact landing and one completion, easing curves, scaled vs unscaled time, kill,
// pause, targets going away and callbacks that start tweens or destroy objects.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/core/World.h"
#include "platform/tween/Tween.h"

using namespace xh;

namespace {

// At this step 30 frames make half a second, which is where the frame counts in the tests below
// come from.
constexpr double kFrame = 1.0 / 60;

void run(World& w, int frames, double dt = kFrame) {
    for (int i = 0; i < frames; ++i) w.frame(dt);
}

// Stands in for a canvas group.
struct Group : Component {
    // Starts opaque, so a fade to 0.25 or 0 has a visible way to go.
    float a = 1;
    float alpha() const { return a; }
    void setAlpha(float v) { a = v; }
};

// Destroys its object in the update of a chosen frame (before the tween system runs).
struct DestroyOnFrame : Component {
    // Compared for equality with the world's frame count, so the destruction happens in one chosen
    // frame and not in later ones.
    long long frame = 0;
    void update() override {
        if (world().time().frameCount() == frame) world().destroy(&gameObject());
    }
};

}  // namespace

// Each row runs to one frame before the end, checks that the tween is still going, then runs the
// last frame. In the first row 30 frames of 1/60 s make 0.5 s. The zero-duration row runs no
// frames in the first step and finishes in the first update, not inside moveTo.
TEST(TweenTest, MoveLandsExactlyOnTargetAtItsDurationAndCompletesOnce) {
    struct Case {
        float duration;
        double dt;
        int frames;  // frames until the end
    } cases[] = {
        {0.5f, kFrame, 30},
        {1.0f, 1.0 / 30, 30},
        {0.3f, 0.1, 3},  // 3 * 0.1f falls a hair short of 0.3f
        {0.0f, kFrame, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.duration << " dt " << c.dt);
        World world;
        GameObject* go = world.createObject("go");
        go->transform().setPosition({1, 2, 0});
        // Differs from the start (1, 2, 0) on all three axes, so a tween that skipped one would
        // miss the target.
        const Vec3 target{4.25f, -3.5f, 1};
        int done = 0;
        TweenHandle h = moveTo(go, target, c.duration).onComplete([&] { ++done; });
        EXPECT_EQ(go->transform().position(), (Vec3{1, 2, 0}));  // nothing moves before an update

        run(world, c.frames - 1, c.dt);
        // Catches a tween that rounds its way to the end a frame early.
        EXPECT_NE(go->transform().position(), target);
        EXPECT_EQ(done, 0);
        EXPECT_TRUE(h.isPlaying());

        run(world, 1, c.dt);
        EXPECT_EQ(go->transform().position(), target);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(h.isPlaying());

        // Ten more frames show that the callback does not fire again and that the finished tween
        // has left the system.
        run(world, 10, c.dt);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(TweenSystem::of(world).activeCount(), 0u);
    }
}

// The object sits under a moved and scaled parent so that local and world values differ. A tween
// that wrote the wrong space, or wrote axes it does not own, ends at the wrong place.
TEST(TweenTest, EachKindDrivesItsOwnValueAndLeavesTheRestFree) {
    struct Case {
        const char* name;
        std::function<TweenHandle(GameObject&)> start;
        // Runs after 15 of the 30 frames, so the tween has as many steps left in which to
        // overwrite the change.
        std::function<void(GameObject&)> poke;  // game code touching the object mid-tween
        std::function<void(GameObject&)> check;
    } cases[] = {
        {"moveTo is in world space",
         [](GameObject& g) {
             return moveTo(&g, {3, -1, 0}, 0.5f);
         },
         [](GameObject&) {},
         [](GameObject& g) {
             // World positions pass through the parent's offset and scale, hence a tolerance.
             // Local values are stored directly and are compared exactly.
             EXPECT_NEAR(g.transform().position().x, 3, 1e-5);
             EXPECT_NEAR(g.transform().position().y, -1, 1e-5);
         }},
        {"moveLocalX touches local x only", [](GameObject& g) { return moveLocalX(&g, 3, 0.5f); },
         [](GameObject& g) {
             // Puts the current x back and changes only y. A tween that wrote the whole position
             // it saw at the start would return y to 1.
             g.transform().setLocalPosition({g.transform().localPosition().x, 7, 0});
         },
         [](GameObject& g) {
             EXPECT_EQ(g.transform().localPosition(), (Vec3{3, 7, 0}));
         }},
        {"moveY touches world y only", [](GameObject& g) { return moveY(&g, -4, 0.5f); },
         [](GameObject& g) {
             // The same idea in world space: x jumps to 20 while y keeps the value the tween has
             // reached.
             Vec3 p = g.transform().position();
             g.transform().setPosition({20, p.y, 0});
         },
         [](GameObject& g) {
             EXPECT_NEAR(g.transform().position().x, 20, 1e-5);
             EXPECT_NEAR(g.transform().position().y, -4, 1e-5);
         }},
        {"scaleTo sets local scale",
         [](GameObject& g) {
             return scaleTo(&g, {0.5f, 3, 1}, 0.5f);
         },
         [](GameObject&) {},
         [](GameObject& g) {
             EXPECT_EQ(g.transform().localScale(), (Vec3{0.5f, 3, 1}));
         }},
        {"fadeTo sets alpha", [](GameObject& g) { return fadeTo(g.getComponent<Group>(), 0.25f, 0.5f); },
         [](GameObject&) {}, [](GameObject& g) { EXPECT_EQ(g.getComponent<Group>()->alpha(), 0.25f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        GameObject* parent = world.createObject("parent");
        // With this offset and scale the child at local (1, 1) starts at world (12, 7). Reaching
        // world y = -4 takes a local y of (-4 - 5) / 2 = -4.5, so mixing up the spaces can't pass
        // unnoticed.
        parent->transform().setPosition({10, 5, 0});
        parent->transform().setLocalScale({2, 2, 1});
        GameObject* go = world.createObject("go", parent);
        go->transform().setLocalPosition({1, 1, 0});
        go->addComponent<Group>();
        int done = 0;
        c.start(*go).onComplete([&] { ++done; });
        run(world, 15);
        c.poke(*go);
        run(world, 15);
        c.check(*go);
        EXPECT_EQ(done, 1);
    }
}

// The expected curves are written out here instead of being taken from easeAt, so a wrong formula
// there can't confirm itself.
TEST(TweenTest, EasesFollowTheirCurves) {
    const float pi = std::numbers::pi_v<float>;
    // The OutBack curve. At t = 0 it gives 0 and at t = 1 it gives 1, but it passes the end on the
    // way: t = 0.5 gives 0.25 * (-1.35079 + 1.70158) + 1, about 1.088. InBack is the same curve
    // turned round, 1 - back(1 - t).
    auto back = [](float t) {
        const float s = 1.70158f;
        t -= 1;
        return t * t * ((s + 1) * t + s) + 1;
    };
    struct Case {
        Ease ease;
        std::function<float(float)> f;
    } cases[] = {
        {Ease::Linear, [](float t) { return t; }},
        {Ease::InSine, [&](float t) { return 1 - std::cos(t * pi / 2); }},
        {Ease::OutSine, [&](float t) { return std::sin(t * pi / 2); }},
        {Ease::InOutSine, [&](float t) { return (1 - std::cos(t * pi)) / 2; }},
        {Ease::InQuad, [](float t) { return t * t; }},
        {Ease::OutQuad, [](float t) { return t * (2 - t); }},
        {Ease::InOutQuad, [](float t) { return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }},
        {Ease::InCubic, [](float t) { return t * t * t; }},
        {Ease::OutCubic, [](float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }},
        {Ease::InOutCubic, [](float t) { return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t); }},
        {Ease::InBack, [&](float t) { return 1 - back(1 - t); }},
        {Ease::OutBack, back},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) EXPECT_NEAR(easeAt(c.ease, t), c.f(t), 1e-4) << t;
    }
    // InOutBack is held to its shape only: half-way at the middle, below 0 near the start and
    // above 1 near the end.
    EXPECT_NEAR(easeAt(Ease::InOutBack, 0.5f), 0.5f, 1e-4);
    EXPECT_LT(easeAt(Ease::InOutBack, 0.1f), 0.0f);
    EXPECT_GT(easeAt(Ease::InOutBack, 0.9f), 1.0f);
}

TEST(TweenTest, SetEaseShapesTheTweenAndOutBackOvershoots) {
    struct Case {
        Ease ease;
        bool overshoots;
    } cases[] = {{Ease::Linear, false},
                 {Ease::InSine, false},
                 {Ease::OutQuad, false},
                 {Ease::InOutSine, false},
                 {Ease::OutBack, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        World world;
        GameObject* go = world.createObject("go");
        // Moving from 0 to 1 makes local x equal to the eased fraction, so it can be compared with
        // easeAt directly.
        moveLocalX(go, 1, 1).setEase(c.ease);
        float highest = 0;
        // Stops at frame 59. The 60th frame is the landing, checked separately below for an exact
        // 1.
        for (int f = 1; f < 60; ++f) {
            run(world, 1);
            float x = go->transform().localPosition().x;
            EXPECT_NEAR(x, easeAt(c.ease, f / 60.0f), 1e-4) << "frame " << f;
            highest = std::max(highest, x);
        }
        // OutBack peaks near 1.1 and the other curves stay at or below 1, so 1.05 separates them
        // with room for rounding.
        EXPECT_EQ(highest > 1.05f, c.overshoots);
        run(world, 1);
        EXPECT_EQ(go->transform().localPosition().x, 1);
    }
}

// In the second half the scaled tween needs its full 30 frames, which shows that the frozen time
// was not counted. The unscaled one is already done and must not complete again.
TEST(TweenTest, TimeScaleZeroFreezesScaledTweensOnly) {
    for (bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled ? "unscaled" : "scaled");
        World world;
        world.time().setTimeScale(0);
        GameObject* go = world.createObject("go");
        int done = 0;
        TweenHandle h = moveLocalX(go, 1, 0.5f).setUnscaled(unscaled).onComplete([&] { ++done; });
        run(world, 30);
        EXPECT_EQ(go->transform().localPosition().x, unscaled ? 1 : 0);
        EXPECT_EQ(done, unscaled ? 1 : 0);
        EXPECT_EQ(h.isActive(), !unscaled);

        world.time().setTimeScale(1);
        run(world, 30);
        EXPECT_EQ(go->transform().localPosition().x, 1);
        EXPECT_EQ(done, 1);
    }
}

TEST(TweenTest, KillStopsInPlaceWithoutCallback) {
    World world;
    GameObject* go = world.createObject("go");
    int done = 0;
    TweenHandle h = moveLocalX(go, 1, 0.5f).onComplete([&] { ++done; });
    run(world, 10);
    h.kill();
    const float x = go->transform().localPosition().x;
    // Proves that the tween had moved before the kill, so the equality checks below mean
    // something.
    EXPECT_GT(x, 0);
    // Far more than the 20 frames that were left, so a tween still alive would have reached 1.
    run(world, 60);
    EXPECT_EQ(go->transform().localPosition().x, x);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(TweenSystem::of(world).activeCount(), 0u);
    h.resume();  // a dead tween stays dead
    run(world, 60);
    EXPECT_EQ(go->transform().localPosition().x, x);
}

// Frames spent paused do not count towards the duration: 15 before the pause and 15 after it make
// the 0.5 s, whatever ran in between.
TEST(TweenTest, PauseHoldsAndResumeFinishesOnTime) {
    World world;
    GameObject* go = world.createObject("go");
    int done = 0;
    TweenHandle h = moveLocalX(go, 1, 0.5f).onComplete([&] { ++done; });
    run(world, 15);
    h.pause();
    const float x = go->transform().localPosition().x;
    // A paused tween is not playing but still active. A killed or finished one is neither.
    EXPECT_FALSE(h.isPlaying());
    EXPECT_TRUE(h.isActive());
    run(world, 60);
    EXPECT_EQ(go->transform().localPosition().x, x);

    h.resume();
    EXPECT_TRUE(h.isPlaying());
    // 15 + 14 = 29 frames, one short of the end.
    run(world, 14);
    EXPECT_EQ(done, 0);
    EXPECT_LT(go->transform().localPosition().x, 1);
    run(world, 1);
    EXPECT_EQ(go->transform().localPosition().x, 1);
    EXPECT_EQ(done, 1);
}

TEST(TweenTest, DestroyedTargetStopsSilently) {
    struct Case {
        const char* name;
        bool fade;
        bool inFrame;  // destroyed by a component in the frame the tween would finish
    } cases[] = {
        {"move, destroyed between frames", false, false},
        {"move, destroyed in its last frame", false, true},
        {"fade, destroyed between frames", true, false},
        {"fade, destroyed in its last frame", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        GameObject* go = world.createObject("go");
        auto* group = go->addComponent<Group>();
        auto* killer = go->addComponent<DestroyOnFrame>();
        int done = 0;
        TweenHandle h = (c.fade ? fadeTo(group, 0, 0.5f) : moveLocalX(go, 1, 0.5f)).onComplete([&] { ++done; });
        run(world, 10);
        // Ten frames have run, so 20 more is frame 30, the last one of the tween. The object's own
        // update comes first, and the tween then finds its target gone just when it would have
        // completed.
        if (c.inFrame)
            killer->frame = world.time().frameCount() + 20;
        else
            world.destroy(go);
        run(world, 60);
        EXPECT_EQ(done, 0);
        EXPECT_FALSE(h.isActive());
        EXPECT_EQ(TweenSystem::of(world).activeCount(), 0u);
        // Killing through a handle whose tween is already gone must do nothing.
        h.kill();
    }
}

TEST(TweenTest, CompletionCanStartTheNextTween) {
    World world;
    GameObject* go = world.createObject("go");
    int second = 0;
    TweenHandle next;
    // The callback adds a tween while the system is going through its list. next is declared
    // outside so that the test can ask about the follow-up later.
    moveTo(go, {1, 0, 0}, 0.5f).onComplete([&] { next = moveTo(go, {1, 2, 0}, 0.5f).onComplete([&] { ++second; }); });
    GameObject* bystander = world.createObject("bystander");  // later in the same update
    moveLocalX(bystander, 1, 1);
    run(world, 30);
    // The follow-up starts from where the first ended and first steps next frame.
    EXPECT_EQ(go->transform().position(), (Vec3{1, 0, 0}));
    EXPECT_TRUE(next.isPlaying());
    // Half of the follow-up's 30 frames, so y is half of 2. Had it also stepped in the frame that
    // created it, y would be 16/30 * 2, about 1.07.
    run(world, 15);
    EXPECT_NEAR(go->transform().position().x, 1, 1e-6);
    EXPECT_NEAR(go->transform().position().y, 1, 1e-4);
    run(world, 15);
    EXPECT_EQ(go->transform().position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(second, 1);
    // Ran its full 60 frames, so adding a tween in the middle of an update did not make the system
    // skip the ones after it.
    EXPECT_EQ(bystander->transform().localPosition().x, 1);
}

TEST(TweenTest, CompletionCanDestroyObjectsAndKillTweens) {
    World world;
    GameObject* a = world.createObject("a");
    GameObject* b = world.createObject("b");
    GameObject* c = world.createObject("c");
    int bDone = 0, cDone = 0;
    // Declared before the callback so that it can be captured by reference. It gets its value
    // further down, before any frame runs.
    TweenHandle onC;
    // All end in the same update; a's callback removes b (and itself) and kills c's tween.
    moveLocalX(a, 1, 0.5f).onComplete([&] {
        world.destroy(b);
        world.destroy(a);
        onC.kill();
    });
    TweenHandle onB = moveLocalX(b, 1, 0.5f).onComplete([&] { ++bDone; });
    onC = moveLocalX(c, 1, 0.5f).onComplete([&] { ++cDone; });
    // Ten frames beyond the common end, so b and c had every chance to complete.
    run(world, 40);
    EXPECT_EQ(bDone, 0);
    EXPECT_EQ(cDone, 0);
    EXPECT_FALSE(onB.isActive());
    // Only c is left: killing a tween leaves its object in place.
    EXPECT_EQ(world.objectCount(), 1u);
    EXPECT_EQ(TweenSystem::of(world).activeCount(), 0u);
}

TEST(TweenTest, HandlesStaySafeWithoutATweenOrAWorld) {
    // A null target gives a handle with no tween behind it, and the chained calls must still work
    // on it.
    TweenHandle none = moveTo(Ref<GameObject>{}, {1, 1, 0}, 1).setEase(Ease::OutBack).onComplete([] {});
    EXPECT_FALSE(none.isActive());

    // Declared outside the block so that it outlives the world.
    TweenHandle orphan;
    {
        World world;
        GameObject* go = world.createObject("go");
        orphan = moveLocalX(go, 1, 1);
        // A callback that holds its own handle must not keep the tween alive.
        orphan.onComplete([orphan] { orphan.kill(); });
        run(world, 5);
        EXPECT_TRUE(orphan.isPlaying());
    }
    // The world took its tweens with it. If the copy of the handle inside the callback owned the
    // tween, the tween would keep itself alive and this would fail.
    EXPECT_FALSE(orphan.isActive());
    orphan.pause();
    orphan.kill();
}
