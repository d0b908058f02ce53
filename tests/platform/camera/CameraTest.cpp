// The orthographic camera's coordinate conversions and the follow camera's confinement.
#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/core/World.h"
#include "platform/render/Graphic.h"

using namespace xh;

namespace {

// Compares component by component, so a failure shows which axis is off. EXPECT_NEAR does not stop
// the test; callers that loop over cases name the current one with SCOPED_TRACE.
void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

}  // namespace

// Each row is one point written in all three spaces, and each conversion is checked against the
// table rather than by a round trip, where two matching errors would cancel out. The z of viewport
// and screen points is the distance in front of the camera: from z -10, world z 0 is 10 away.
TEST(CameraTest, ViewportScreenAndWorldConvertBothWays) {
    World world;
    GameObject* go = world.createObject("camera");
    go->transform().setPosition({3, -2, -10});
    auto* cam = go->addComponent<Camera>();
    // This is half the view height: 2 x 5 = 10 units tall, and the aspect 800 / 400 = 2 makes it
    // 20 wide. Around (3, -2) the view spans x from -7 to 13 and y from -7 to 3.
    cam->orthographicSize = 5;
    cam->setViewport(800, 400);  // view 20 x 10 world units
    // The last row, worked through: x = -7 + 0.25 * 20 = -2 and y = -7 + 0.9 * 10 = 2; on screen
    // 0.25 * 800 = 200 and (1 - 0.9) * 400 = 40; z = -10 + 12 = 2.
    struct Case {
        Vec3 viewport, world, screen;
    } cases[] = {
        {{0.5f, 0.5f, 10}, {3, -2, 0}, {400, 200, 10}},
        {{0, 0, 10}, {-7, -7, 0}, {0, 400, 10}},  // lower-left; screen y runs down
        {{1, 1, 0}, {13, 3, -10}, {800, 0, 0}},
        {{0.25f, 0.9f, 12}, {-2, 2, 2}, {200, 40, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewport.x << ", " << c.viewport.y);
        expectNear(cam->viewportToWorld(c.viewport), c.world);
        expectNear(cam->worldToViewport(c.world), c.viewport);
        expectNear(cam->worldToScreen(c.world), c.screen);
        expectNear(cam->screenToWorld(c.screen), c.world);
        // The matrix has to land on the same pixel as worldToScreen(); its z is not compared.
        Vec3 m = cam->worldToScreenMatrix().apply(c.world);
        EXPECT_NEAR(m.x, c.screen.x, 1e-3);
        EXPECT_NEAR(m.y, c.screen.y, 1e-3);
    }
}

// The expected centre is the target clamped to the box shrunk by half the view. Size 2 at 400 x
// 200 has half extents 4 x 2, which leaves x in [-6, 6] and y in [-3, 3], so a target at x 20
// gives 6. An axis on which the view is larger than the box takes the box's centre instead.
TEST(FollowCameraTest, FollowsTheTargetAndKeepsTheViewInsideTheConfiner) {
    // The confiner's box is [-10, 10] x [-5, 5]; its outline has a notch, which only the box sees.
    const std::vector<Vec2> outline{{-10, -5}, {10, -5}, {10, 5}, {0, 2}, {-10, 5}};
    struct Case {
        float size;
        int vw, vh;
        Vec3 target;
        Vec2 expected;
        // Raises the upper limit only: 3 + 1.5 = 4.5, while the lower one stays at -3.
        float rise = 0;
    } cases[] = {
        {2, 400, 200, {1, -1, 7}, {1, -1}},    // view 8 x 4 well inside
        {2, 400, 200, {20, 0, 0}, {6, 0}},     // right edge
        {2, 400, 200, {-20, 20, 0}, {-6, 3}},  // top-left corner
        {2, 400, 200, {-6.5f, -3.5f, 0}, {-6, -3}},
        {10, 400, 200, {7, 4, 0}, {0, 0}},              // view 40 x 20: bigger both ways, centred
        {4, 800, 200, {7, 4, 0}, {0, 1}},               // view 32 x 8: centred across, clamped up and down
        {2, 400, 200, {-20, 20, 0}, {-6, 4.5f}, 1.5f},  // room above the top: rises that far
        {2, 400, 200, {0, -20, 0}, {0, -3}, 1.5f},      // and no further down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " target " << c.target.x << ", " << c.target.y);
        World world;
        GameObject* hero = world.createObject("hero");
        hero->transform().setPosition(c.target);
        GameObject* go = world.createObject("camera");
        go->transform().setPosition({0, 0, -10});
        auto* cam = go->addComponent<Camera>();
        cam->setViewport(c.vw, c.vh);
        auto* follow = go->addComponent<FollowCamera>();
        // The size is set on the follower, not on the camera; the check after the frame shows that
        // it was handed over.
        follow->orthographicSize = c.size;
        follow->follow = hero;
        follow->setConfiner(outline);
        follow->riseAbove = c.rise;
        world.frame(1.0 / 60);
        // The camera keeps its own z of -10, even in the first case, where the target's z is 7.
        expectNear(go->transform().position(), {c.expected.x, c.expected.y, -10});
        EXPECT_EQ(cam->orthographicSize, c.size);
    }
}

TEST(FollowCameraTest, StaysPutWithoutATargetAndRoamsWithoutAConfiner) {
    World world;
    GameObject* hero = world.createObject("hero");
    GameObject* go = world.createObject("camera");
    go->addComponent<Camera>();
    auto* follow = go->addComponent<FollowCamera>();
    follow->follow = hero;
    hero->transform().setPosition({100, 50, 0});
    world.frame(1.0 / 60);
    expectNear(go->transform().position(), {100, 50, 0});

    // destroy() only marks the hero; it is gone by the end of the next frame, and the camera must
    // hold its last place rather than jump to the origin.
    world.destroy(hero);
    world.frame(1.0 / 60);
    expectNear(go->transform().position(), {100, 50, 0});
    follow->setConfiner({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    world.frame(1.0 / 60);
    // The confiner works without a target too, pulling the camera in from (100, 50). With a half
    // height of 5, y stops at 20 - 5 = 15 and x at 40 - 5 * 16 / 9, about 31.1.
    expectNear(go->transform().position(), {40 - 5 * 16.0f / 9, 15, 0});  // default 16:9 viewport
}

TEST(FollowCameraTest, FollowsWhereTheTargetIsDrawnBetweenSteps) {
    // Walks 0.1 per fixed step and is drawn interpolated between its last two steps.
    struct Walker : Graphic {
        void fixedUpdate() override { transform().setPosition(transform().position() + Vec3{0.1f, 0, 0}); }
        void draw(DrawList&) override {}
    };
    for (bool drawn : {true, false}) {
        World world;
        GameObject* hero = world.createObject("hero");
        hero->addComponent<Walker>();
        GameObject* go = world.createObject("camera");
        auto* follow = go->addComponent<FollowCamera>();
        follow->follow = hero;
        follow->followDrawnPose = drawn;
        for (int i = 0; i < 3; ++i) world.frame(1.0 / 60);  // two steps, half of a third pending
        // The transform holds the last completed step whichever way the camera follows.
        EXPECT_NEAR(hero->transform().position().x, 0.2f, 1e-5);
        // Three frames are 0.05 s, two steps of 0.02 s with 0.01 s left over. The drawn pose is
        // therefore halfway between 0.1 and 0.2.
        EXPECT_NEAR(go->transform().position().x, drawn ? 0.15f : 0.2f, 1e-4) << drawn;
    }
}
