// The trigger grid against the plain answer: every pair of entries tested with Box2D's own
// b2TestOverlap, on random scenes of moving, still and resting entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/physics/SensorGrid.h"

namespace xh {
namespace {

using Pairs = std::set<std::pair<uint32_t, uint32_t>>;

// A collider of one or more shapes on a body, as the physics hands it to the grid.
struct Thing {
    uint32_t id;
    const b2Body* body;
    bool dynamic, trigger;
    uint16_t category, mask;
    std::vector<const b2Shape*> shapes;
    bool still = false;    // placed as at the last matching
    bool resting = false;  // lies in the grid between matchings
};

class Scene {
public:
    explicit Scene(uint32_t seed) : rng_(seed), world_(b2Vec2(0, 0)) {
        b2BodyDef def;
        ground_ = world_.CreateBody(&def);
    }

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(float p) { return uniform(0, 1) < p; }

    const b2Shape* circle(b2Vec2 at, float r) {
        b2CircleShape s;
        s.m_p = at;
        s.m_radius = r;
        circles_.push_back(s);
        return &circles_.back();
    }
    const b2Shape* box(b2Vec2 at, float hx, float hy, float angle) {
        b2PolygonShape s;
        s.SetAsBox(hx, hy, at, angle);
        polygons_.push_back(s);
        return &polygons_.back();
    }
    const b2Shape* polygon(b2Vec2 at, float r) {
        b2Vec2 v[6];
        const int n = 3 + pick(4);
        for (int i = 0; i < n; ++i) {
            const float a = (static_cast<float>(i) + uniform(0, 0.6f)) * 6.2831853f / static_cast<float>(n);
            v[i] = at + b2Vec2(r * std::cos(a), r * std::sin(a));
        }
        b2PolygonShape s;
        s.Set(v, n);
        polygons_.push_back(s);
        return &polygons_.back();
    }
    // A random shape around a local point, now and then one far larger than the rest.
    const b2Shape* anyShape(b2Vec2 at) {
        if (chance(0.03f)) return box(at, uniform(8, 25), uniform(0.5f, 12), uniform(0, 3));
        switch (pick(3)) {
            case 0:
                return circle(at, uniform(0.05f, 1.2f));
            case 1:
                return box(at, uniform(0.05f, 1), uniform(0.05f, 1), uniform(0, 3));
            default:
                return polygon(at, uniform(0.1f, 1.2f));
        }
    }
    b2Body* body(bool dynamic) {
        b2BodyDef def;
        def.type = dynamic ? b2_dynamicBody : (chance(0.5f) ? b2_kinematicBody : b2_staticBody);
        def.position = b2Vec2(uniform(-20, 20), uniform(-20, 20));
        def.angle = uniform(-3, 3);
        def.userData.pointer = ++bodies_;  // the body's number for the grid; the ground's is 0
        return world_.CreateBody(&def);
    }
    // Layers from a few categories, one of them rare, so that some kinds meet few others.
    uint16_t category() { return static_cast<uint16_t>(chance(0.05f) ? 0x10 : 1u << pick(3)); }
    uint16_t mask() { return static_cast<uint16_t>(chance(0.3f) ? 0xFFFF : (pick(0x1F) + 1)); }

    b2Body* ground() { return ground_; }

private:
    std::mt19937 rng_;
    b2World world_;
    b2Body* ground_;
    uintptr_t bodies_ = 0;
    std::deque<b2CircleShape> circles_;
    std::deque<b2PolygonShape> polygons_;
};

SensorGrid::Entry entryOf(const Thing& t, const b2Shape* shape, bool still) {
    SensorGrid::Entry e{};
    e.xf = t.body->GetTransform();
    shape->ComputeAABB(&e.box, e.xf, 0);
    e.shape = shape;
    e.body = static_cast<uint32_t>(const_cast<b2Body*>(t.body)->GetUserData().pointer);
    e.collider = {t.id, 0};
    e.id = t.id;
    e.category = t.category;
    e.mask = t.mask;
    e.trigger = t.trigger;
    e.dynamic = t.dynamic;
    e.still = still;
    return e;
}

// The pairs Box2D would report among the things, tested shape against shape.
Pairs bruteForce(const std::vector<Thing>& things, bool onlyKnown) {
    Pairs out;
    for (size_t i = 0; i < things.size(); ++i)
        for (size_t j = i + 1; j < things.size(); ++j) {
            const Thing& p = things[i];
            const Thing& q = things[j];
            if (onlyKnown && (!(p.still || p.resting) || !(q.still || q.resting))) continue;
            if (!(p.category & q.mask) || !(q.category & p.mask)) continue;
            if (!p.trigger && !q.trigger) continue;
            if (!p.dynamic && !q.dynamic) continue;
            if (p.body == q.body) continue;
            bool meet = false;
            for (const b2Shape* a : p.shapes)
                for (const b2Shape* b : q.shapes)
                    meet = meet || b2TestOverlap(a, 0, b, 0, p.body->GetTransform(), q.body->GetTransform());
            if (meet) out.insert({std::min(p.id, q.id), std::max(p.id, q.id)});
        }
    return out;
}

std::vector<SensorGrid::Hit> hitsOf(const Pairs& pairs) {
    std::vector<SensorGrid::Hit> out;
    for (auto [lo, hi] : pairs) out.push_back({lo, hi, {lo, 0}, {hi, 0}});
    return out;
}

TEST(SensorGridTest, FindsWhatTestingEveryPairFindsOnRandomScenes) {
    int scenes = 0, pairsSeen = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        Scene s(seed);
        SensorGrid grid;
        std::vector<Thing> things;
        uint32_t nextId = 1;
        const int count = 20 + s.pick(200);
        // Several colliders may share a body; resting ones are triggers of one shape on the ground.
        std::vector<b2Body*> bodies;
        for (int i = 0; i < count; ++i) {
            Thing t;
            t.id = nextId++;
            t.trigger = s.chance(0.6f);
            t.category = s.category();
            t.mask = s.mask();
            if (t.trigger && s.chance(0.25f)) {
                t.resting = true;
                t.body = s.ground();
                t.dynamic = false;
                t.shapes.push_back(s.anyShape(b2Vec2(s.uniform(-20, 20), s.uniform(-20, 20))));
            } else {
                if (bodies.empty() || s.chance(0.7f)) bodies.push_back(s.body(s.chance(0.7f)));
                b2Body* b = bodies[static_cast<size_t>(s.pick(static_cast<int>(bodies.size())))];
                t.body = b;
                t.dynamic = b->GetType() == b2_dynamicBody;
                const int shapes = s.chance(0.2f) ? 2 : 1;
                for (int k = 0; k < shapes; ++k)
                    t.shapes.push_back(s.anyShape(b2Vec2(s.uniform(-1, 1), s.uniform(-1, 1))));
            }
            things.push_back(t);
        }
        std::vector<uint32_t> restingAt;  // thing index by resting place
        for (uint32_t i = 0; i < things.size(); ++i)
            if (things[i].resting) {
                EXPECT_EQ(grid.rest(entryOf(things[i], things[i].shapes[0], true)), restingAt.size());
                restingAt.push_back(i);
            }
        // Several matchings: between them some bodies move, the rest stand still (their pairs
        // among themselves are known), and some resting entries wake and lie down again.
        for (int round = 0; round < 4; ++round) {
            for (Thing& t : things) t.still = false;
            if (round > 0) {
                std::set<const b2Body*> moved;
                for (Thing& t : things) {
                    if (t.resting || moved.count(t.body)) continue;
                    if (s.chance(0.5f)) {
                        t.still = true;
                        continue;
                    }
                    auto* b = const_cast<b2Body*>(t.body);
                    b->SetTransform(b->GetPosition() + b2Vec2(s.uniform(-1, 1), s.uniform(-1, 1)),
                                    b->GetAngle() + s.uniform(-0.5f, 0.5f));
                    moved.insert(t.body);
                }
                // A body is still only if nothing on it moved.
                for (Thing& t : things)
                    if (moved.count(t.body)) t.still = false;
                for (int k = 0; k < 3 && !restingAt.empty(); ++k) {
                    const auto place = static_cast<uint32_t>(s.pick(static_cast<int>(restingAt.size())));
                    const uint32_t woken = restingAt[place];
                    grid.unrest(place);
                    restingAt[place] = restingAt.back();
                    restingAt.pop_back();
                    EXPECT_EQ(grid.rest(entryOf(things[woken], things[woken].shapes[0], true)), restingAt.size());
                    restingAt.push_back(woken);
                }
            }
            ASSERT_EQ(grid.restingSize(), restingAt.size());
            grid.clear();
            for (const Thing& t : things)
                if (!t.resting)
                    for (const b2Shape* shape : t.shapes) grid.add(entryOf(t, shape, t.still));
            std::vector<SensorGrid::Hit> found = hitsOf(bruteForce(things, /*onlyKnown=*/true));
            grid.overlaps(found);
            const Pairs expected = bruteForce(things, false);
            std::vector<std::pair<uint32_t, uint32_t>> got;
            for (const SensorGrid::Hit& h : found) got.emplace_back(h.lo, h.hi);
            ASSERT_TRUE(std::is_sorted(got.begin(), got.end())) << "seed " << seed << " round " << round;
            EXPECT_EQ(Pairs(got.begin(), got.end()), expected) << "seed " << seed << " round " << round;
            EXPECT_EQ(got.size(), expected.size()) << "each pair once; seed " << seed;
            pairsSeen += static_cast<int>(expected.size());
            ++scenes;
        }
    }
    EXPECT_GT(pairsSeen, 1000);  // the scenes are dense enough to say something
    EXPECT_EQ(scenes, 1200);
}

// Shapes placed about touching distance apart: the grid's own circle tests must agree with
// Box2D's distance routine, which is what a sensor would be told.
TEST(SensorGridTest, ShapesMeetExactlyWhenBox2DsOverlapTestSaysSo) {
    Scene s(7);
    int agreed = 0, met = 0;
    for (int i = 0; i < 200000; ++i) {
        Thing a{1, s.body(true), true, true, 1, 1, {}};
        Thing b{2, s.body(false), false, false, 1, 1, {}};
        a.shapes.push_back(s.chance(0.6f) ? s.circle(b2Vec2(0, 0), s.uniform(0.05f, 1))
                                          : s.polygon(b2Vec2(0, 0), 0.6f));
        b.shapes.push_back(s.chance(0.5f) ? s.circle(b2Vec2(0, 0), s.uniform(0.05f, 1))
                                          : s.polygon(b2Vec2(0, 0), 0.6f));
        // Put b at a random direction from a, close to where their outlines touch.
        auto* bb = const_cast<b2Body*>(b.body);
        const float dir = s.uniform(0, 6.2831853f);
        const b2Vec2 d(std::cos(dir), std::sin(dir));
        float lo = 0, hi = 4;  // bisect for the touching distance along d
        for (int k = 0; k < 30; ++k) {
            const float mid = (lo + hi) / 2;
            bb->SetTransform(a.body->GetPosition() + mid * d, bb->GetAngle());
            (b2TestOverlap(a.shapes[0], 0, b.shapes[0], 0, a.body->GetTransform(), bb->GetTransform()) ? lo : hi) = mid;
        }
        // Off by more than rounding: within it the two ways of measuring may round apart.
        const float off = s.uniform(2e-5f, 2e-3f);
        const float at = lo + (s.chance(0.5f) ? off : -off);
        bb->SetTransform(a.body->GetPosition() + at * d, bb->GetAngle());

        SensorGrid grid;
        grid.add(entryOf(a, a.shapes[0], false));
        grid.add(entryOf(b, b.shapes[0], false));
        std::vector<SensorGrid::Hit> found;
        grid.overlaps(found);
        const bool box2d =
            b2TestOverlap(a.shapes[0], 0, b.shapes[0], 0, a.body->GetTransform(), b.body->GetTransform());
        agreed += box2d == !found.empty();
        met += box2d;
        if (box2d != !found.empty()) ADD_FAILURE() << "case " << i << ": Box2D says " << box2d;
        if (agreed + 20 < i) break;
    }
    EXPECT_EQ(agreed, 200000);
    EXPECT_GT(met, 50000);
    EXPECT_LT(met, 150000);
}

// A resting entry keeps its own shape: the caller's may be rebuilt or freed while it lies (a
// trigger's shapes live in a store whose places are reused). Taking one out moves the last
// into its place and names the collider moved.
TEST(SensorGridTest, RestingEntriesKeepTheirShapeAndNameWhoMoved) {
    Scene s(3);
    Thing hero{10, s.body(true), true, false, 1, 1, {}};
    hero.shapes.push_back(s.circle(b2Vec2(0, 0), 0.5f));
    auto* heroBody = const_cast<b2Body*>(hero.body);
    heroBody->SetTransform(b2Vec2(0, 0), 0);
    SensorGrid grid;
    std::vector<b2CircleShape> store(3);  // the caller's shapes, overwritten after resting
    for (uint32_t i = 0; i < 3; ++i) {
        store[i].m_p = b2Vec2(0.8f * static_cast<float>(i), 0);
        store[i].m_radius = 0.5f;
        Thing drop{i + 1, s.ground(), false, true, 1, 1, {}};
        EXPECT_EQ(grid.rest(entryOf(drop, &store[i], true)), i);
    }
    for (b2CircleShape& c : store) c.m_p = b2Vec2(100, 100);  // what a reused place would hold
    auto hits = [&] {
        grid.clear();
        grid.add(entryOf(hero, hero.shapes[0], false));
        std::vector<SensorGrid::Hit> found;
        grid.overlaps(found);
        std::vector<uint32_t> ids;
        for (const SensorGrid::Hit& h : found) ids.push_back(h.lo);
        return ids;
    };
    EXPECT_EQ(hits(), (std::vector<uint32_t>{1, 2}));  // the third lies 1.6 away
    const ColliderRef moved = grid.unrest(0);
    EXPECT_EQ(moved, (ColliderRef{3, 0}));                // the last moved into place 0
    EXPECT_EQ(grid.unrest(1).slot, SensorGrid::kNoSlot);  // the last itself: nobody moved
    EXPECT_EQ(hits(), std::vector<uint32_t>{});
    heroBody->SetTransform(b2Vec2(1.6f, 0), 0);
    EXPECT_EQ(hits(), std::vector<uint32_t>{3});
}

}  // namespace
}  // namespace xh
