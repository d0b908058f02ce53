// The crowd pass: round bodies of the crowd layers are kept apart, and out of fixed walls,
// without Box2D contacts, and still meet other moving bodies through Box2D.
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

namespace xh {
namespace {

// Builds small worlds of round bodies, advances them by fixed steps and checks where they end and
// which collision stays their objects heard. A member belongs to the crowd only while its
// collider's category is among those given to setCrowdLayers, so the same helper makes both
// members and outsiders. Positions show that pairs are parted, while the counts kept by Touches
// show whether Box2D or the crowd pass did it: a pair held by the pass leaves no count.
constexpr uint16_t kCrowd = 0x0002;

// Counts the collision stays its object hears, by the other object's name.
class Touches : public Component {
public:
    // The first stay from a name creates its entry at 0 and raises it to 1. Reading heard["x"] in
    // a test also creates an entry, so empty() tells something only before such reads.
    void onCollisionStay2D(Collider2D& o) override { ++heard[o.gameObject().name()]; }
    std::map<std::string, int> heard;
};

struct Member {
    GameObject* go;
    Rigidbody2D* rb;
    Touches* touches;
};

// The mask accepts every category, so the category alone decides how a pair is handled: kCrowd for
// members, 0x0004 for the outsiders below.
Member member(World& w, const std::string& name, Vec2 at, float mass = 1, float radius = 0.4f,
              uint16_t category = kCrowd) {
    GameObject* go = w.createObject(name);
    go->transform().setPosition(at);
    auto* rb = go->addComponent<Rigidbody2D>();
    rb->setMass(mass);
    go->addComponent<CircleCollider2D>(radius)->setLayer(category, layer::kAll);
    return {go, rb, go->addComponent<Touches>()};
}

Vec2 pos(const Member& m) {
    return m.go->transform().position().xy();
}

void steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.fixedStepOnce();
}

TEST(CrowdTest, OverlappingMembersArePartedHeavierOnesMovingLessAndKeepNoVelocity) {
    struct Case {
        const char* name;
        Vec2 a, b;
        float massA, massB;
    };
    // Two radii of 0.4 make 0.8 the distance at which a pair just touches. From 0.5 apart, 0.3 has
    // to be made up: about 0.15 each at equal mass, or about 0.075 for the body of mass 3 and
    // 0.225 for the one of mass 1. On one spot there is no direction between the centres to part
    // along.
    const Case cases[] = {
        {"same weight", {0, 0}, {0.5f, 0}, 1, 1},
        {"three times heavier", {0, 0}, {0.5f, 0}, 3, 1},
        {"on one spot", {1, 1}, {1, 1}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        PhysicsSystem::of(w).setCrowdLayers(kCrowd);
        Member a = member(w, "a", c.a, c.massA), b = member(w, "b", c.b, c.massB);
        steps(w, 10);
        EXPECT_GE(Vec2::distance(pos(a), pos(b)), 0.8f - 0.01f);
        EXPECT_LE(Vec2::distance(pos(a), pos(b)), 0.8f + 0.01f) << "parted, not thrown apart";
        // Mass times distance moved must agree on both sides, 3 * 0.075 = 1 * 0.225 in the second
        // case. The pair on one spot is left out of this check.
        if (c.a != c.b) {
            const float movedA = Vec2::distance(pos(a), c.a), movedB = Vec2::distance(pos(b), c.b);
            EXPECT_NEAR(movedA * c.massA, movedB * c.massB, 0.01f);
        }
        EXPECT_NEAR(a.rb->velocity().length(), 0, 1e-4f);
        EXPECT_NEAR(b.rb->velocity().length(), 0, 1e-4f);
        EXPECT_TRUE(a.touches->heard.empty()) << "no Box2D contact between members";
        EXPECT_EQ(PhysicsSystem::of(w).touchingPairCount(), 0u);
    }
}

TEST(CrowdTest, WallsHoldTheCrowdAndOtherBodiesMeetItThroughBox2D) {
    World w;
    PhysicsSystem::of(w).setCrowdLayers(kCrowd);
    // A wall at x >= 3, a row of members before it and one more walked into the row's back.
    GameObject* wall = w.createObject("wall");
    // Centred at x = 4 and 2 wide, the wall has its near face at x = 3.
    wall->transform().setPosition({4, 0});
    wall->addComponent<BoxCollider2D>(Vec2{2, 10});
    std::vector<Member> row;
    // The centres stand at 2.55, 1.75, 0.95 and 0.15, one diameter apart, so the row starts
    // touching but not overlapping, and m0's edge at 2.95 is 0.05 short of the wall.
    for (int i = 0; i < 4; ++i) row.push_back(member(w, "m" + std::to_string(i), {2.55f - 0.8f * i, 0}));
    Member walker = member(w, "walker", {-1, 0});
    // Only 0.75 above m0, less than the two radii together, so these two overlap from the start.
    Member outsider = member(w, "outsider", {2.55f, 0.75f}, 1, 0.4f, 0x0004);
    steps(w, 1);
    for (int i = 0; i < 100; ++i) {
        // Each move starts from where the last step left the walker. The 100 moves ask for 5 units
        // while the gap to the row is only 0.35, so for most of the run the walker is squeezed
        // against it.
        walker.go->transform().setPosition(pos(walker) + Vec2{0.05f, 0});
        w.fixedStepOnce();
    }
    for (const Member& m : row) {
        SCOPED_TRACE(m.go->name());
        EXPECT_LE(pos(m).x + 0.4f, 3 + 0.02f) << "not pushed into the wall";
    }
    EXPECT_EQ(row[0].touches->heard["wall"], 0) << "resting against the wall, held by the pass";
    row.push_back(walker);
    for (size_t i = 0; i < row.size(); ++i)
        for (size_t j = i + 1; j < row.size(); ++j) {
            SCOPED_TRACE(row[i].go->name() + " and " + row[j].go->name());
            EXPECT_GE(Vec2::distance(pos(row[i]), pos(row[j])), 0.8f - 0.03f) << "squeezed, but not into each other";
        }
    EXPECT_GT(row[0].touches->heard["outsider"] + outsider.touches->heard["m0"], 0)
        << "a body outside the crowd layers touches members through Box2D";
}

TEST(CrowdTest, MembersFarFromAllElseLeaveBox2DsTreeAndMeetWhatTheyComeTo) {
    // Members away from everything are moved by the physics, out of Box2D; whatever brings
    // one back to Box2D must find it there in time.
    enum class Then { WalkIntoOutsider, WalkIntoWall, LastOneLeft, ColliderOffWhileMoved };
    const std::pair<const char*, Then> cases[] = {
        {"walks into a body outside the crowd", Then::WalkIntoOutsider},
        {"walks into a wall", Then::WalkIntoWall},
        {"the last member left", Then::LastOneLeft},
        {"its collider switched off while moved by code", Then::ColliderOffWhileMoved},
    };
    for (const auto& [name, then] : cases) {
        SCOPED_TRACE(name);
        World w;
        PhysicsSystem& physics = PhysicsSystem::of(w);
        physics.setCrowdLayers(kCrowd);
        Member a = member(w, "a", {0, 0}), b = member(w, "b", {0, 5});
        Member outsider = member(w, "outsider", {6, 0}, 1, 0.4f, 0x0004);
        GameObject* wall = w.createObject("wall");
        wall->transform().setPosition({-7, 0});
        wall->addComponent<BoxCollider2D>(Vec2{2, 20});
        steps(w, 2);
        EXPECT_EQ(physics.box2d().GetProxyCount(), 2) << "only the outsider and the wall are in the tree";
        EXPECT_EQ(physics.box2d().GetBodyCount(), 4) << "out of the tree, the members keep their place in Box2D";
        switch (then) {
            case Then::WalkIntoOutsider:
            case Then::WalkIntoWall: {
                const float dir = then == Then::WalkIntoOutsider ? 1 : -1;
                // At 4 units a second a step covers 0.08, so 200 steps would carry the member 16
                // units, well past both obstacles. The velocity is set anew each step because a
                // contact may take it away.
                for (int i = 0; i < 200; ++i) {
                    a.rb->setVelocity({4 * dir, 0});
                    w.fixedStepOnce();
                }
                const std::string other = then == Then::WalkIntoOutsider ? "outsider" : "wall";
                if (then == Then::WalkIntoOutsider) {
                    EXPECT_GT(a.touches->heard[other] + outsider.touches->heard["a"], 0);
                    // The outsider may be pushed along, so the gap is measured to where it is now;
                    // 0.75 instead of 0.8 leaves room for a little sinking.
                    EXPECT_LT(pos(a).x, pos(outsider).x - 0.75f) << "not through it";
                } else {
                    EXPECT_GE(pos(a).x - 0.4f, -6 - 0.02f) << "held by the wall";
                }
                break;
            }
            case Then::LastOneLeft: {
                w.destroy(b.go);
                steps(w, 1);
                a.rb->setVelocity({0, 2});
                steps(w, 10);
                // 2 units a second over 10 steps of 0.02 s is 0.4.
                EXPECT_NEAR(pos(a).y, 0.4f, 0.05f) << "moved by Box2D again";
                break;
            }
            case Then::ColliderOffWhileMoved: {
                a.go->getComponent<CircleCollider2D>()->setEnabled(false);
                for (int i = 0; i < 10; ++i) {
                    a.go->transform().setPosition(pos(a) + Vec2{0, 0.1f});
                    w.fixedStepOnce();
                }
                EXPECT_NEAR(pos(a).y, 1, 1e-4f) << "every move kept";
                break;
            }
        }
    }
}

TEST(CrowdTest, OutsideTheCrowdLayersBox2DSolvesThePairAgain) {
    World w;
    PhysicsSystem& physics = PhysicsSystem::of(w);
    Member a = member(w, "a", {0, 0}), b = member(w, "b", {0.7f, 0});
    steps(w, 2);
    EXPECT_GT(a.touches->heard["b"], 0) << "no crowd layers: an ordinary contact";
    physics.setCrowdLayers(kCrowd);
    a.touches->heard.clear();
    // Earlier steps may have parted the pair, so b is put back near a to give the new setting an
    // overlap to deal with. The same is done after the layers are cleared.
    b.go->transform().setPosition({0.7f, 0});
    steps(w, 3);
    EXPECT_EQ(a.touches->heard["b"], 0) << "members: parted by the pass, no contact";
    physics.setCrowdLayers(0);
    b.go->transform().setPosition({0.7f, 0});
    steps(w, 2);
    EXPECT_GT(a.touches->heard["b"], 0) << "out of the crowd again";
}

}  // namespace
}  // namespace xh
