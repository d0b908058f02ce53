// What the physics takes from Box2D beyond its documentation, pinned on raw Box2D: a newer
// Box2D that steps differently fails here before it fails in a battle.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/physics/PhysicsSystem.h"

namespace xh {
namespace {

b2Body* circleBody(b2World& w, b2BodyType type, b2Vec2 at, float radius = 0.5f) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    b2Body* b = w.CreateBody(&def);
    b2CircleShape s;
    s.m_radius = radius;
    b->CreateFixture(&s, 1);
    return b;
}

bool touching(const b2Body* a, const b2Body* b) {
    for (const b2ContactEdge* e = a->GetContactList(); e; e = e->next)
        if (e->other == b && e->contact->IsTouching()) return true;
    return false;
}

constexpr float kDt = 0.02f;

TEST(Box2DAssumptionsTest, ASleepingBodysContactWithAStaticBodyIsNotUpdated) {
    // The crowd pass puts a member to sleep for a step and moves it itself: Box2D then leaves
    // its contacts with fixed things as they were (so the physics does not report them).
    b2World w(b2Vec2(0, 0));
    b2Body* wall = circleBody(w, b2_staticBody, {0, 0});
    b2Body* member = circleBody(w, b2_dynamicBody, {0.9f, 0});
    w.Step(kDt, 8, 3);
    ASSERT_TRUE(touching(member, wall));
    member->SetAwake(false);
    member->SetTransform({5, 0}, 0);  // far from the wall now
    w.Step(kDt, 8, 3);
    EXPECT_FALSE(member->IsAwake());
    EXPECT_TRUE(touching(member, wall)) << "Box2D updated a sleeping body's contact with a static one";
    member->SetAwake(true);
    w.Step(kDt, 8, 3);
    EXPECT_FALSE(touching(member, wall));
}

TEST(Box2DAssumptionsTest, TheSolverWakesASleepingBodyItFindsTouching) {
    // A member left asleep for the step is moved by the physics only if Box2D did not wake it,
    // which it does when something awake touches it.
    b2World w(b2Vec2(0, 0));
    b2Body* member = circleBody(w, b2_dynamicBody, {0, 0});
    b2Body* other = circleBody(w, b2_dynamicBody, {0.9f, 0});
    b2Body* alone = circleBody(w, b2_dynamicBody, {10, 0});
    member->SetAwake(false);
    alone->SetAwake(false);
    w.Step(kDt, 8, 3);
    EXPECT_TRUE(other->IsAwake());
    EXPECT_TRUE(member->IsAwake()) << "Box2D left a touched body asleep";
    EXPECT_FALSE(alone->IsAwake());
}

TEST(Box2DAssumptionsTest, OnlyAnotherMajorOrMinorVersionIsRefused) {
    EXPECT_EQ(PhysicsSystem::box2dMismatch(b2_version.major, b2_version.minor, b2_version.revision), "");
    EXPECT_EQ(PhysicsSystem::box2dMismatch(2, 4, 99), "");
    for (auto [major, minor] : {std::pair{2, 3}, std::pair{2, 5}, std::pair{3, 0}}) {
        const std::string why = PhysicsSystem::box2dMismatch(major, minor, 0);
        EXPECT_NE(why.find("Box2D " + std::to_string(major) + "." + std::to_string(minor) + ".0 is linked"),
                  std::string::npos)
            << why;
        EXPECT_NE(why.find("written for Box2D 2.4"), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace xh
