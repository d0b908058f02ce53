// Keeps a crowd of round bodies apart without Box2D contacts between them. Box2D solves a
// packed crowd as one huge island of thousands of contacts; here each member is a circle on a
// uniform grid, and overlapping members are pushed apart, heavier ones less, on the positions
// the coming step would give them. The push is handed to Box2D as velocity for that step, so
// walls and bodies outside the crowd still stop it, and taken back out afterwards: the crowd's
// members keep the velocity they had of their own.
//
// What holds (asserted in debug builds where it is cheap):
//   - Every circle names a body added before it; invMass is finite and not negative.
//   - A pair is looked at when its circles, where the step would put them, lie within their
//     radii plus kMargin; a body's push is at most kMaxPush; a body of invMass 0 is never pushed.
//   - Between free bodies (no walls, none fixed, no push cut short) the pushes move the crowd's
//     centre of mass nowhere: each pair moves its two apart in inverse proportion to mass.
//   - The result depends only on the calls since clear(), in their order.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace xh {

class CrowdPass {
public:
    // A member body for this step: where the step would put it and how easily it is pushed.
    struct Body {
        Vec2 at;        // predicted position of the body's origin after the step
        float invMass;  // 0: never pushed
        Vec2 push;      // out: how far the pass moves it this step
        Vec2 warm;      // its push in the last step
    };
    // One circle of a member, relative to its body's origin.
    struct Circle {
        uint32_t body;
        Vec2 center;
        float radius;
    };

    void clear();
    // lastPush: the body's push in the last step, if it took part. A crowd pressing on a wall or
    // round a hero needs much the same push step after step; a pressed body starts from all of
    // it (as Box2D's contacts start from their last impulses). A few rounds from nothing, or
    // from part of it, would let a deep crowd sink in: the pressure of every row behind must
    // reach the front within the step.
    uint32_t addBody(Vec2 at, float invMass, Vec2 lastPush = {});
    void addCircle(uint32_t body, Vec2 center, float radius);
    // A fixed convex outline in world space, counter-clockwise, with its outward normals.
    // Circles are kept out of it up to skin beyond the outline.
    void addWall(const Vec2* points, const Vec2* normals, int count, float skin);

    // Pushes overlapping circles of different bodies apart; each body's push lands in
    // bodies()[i].push. The result depends only on the order of the calls above.
    void solve();

    const std::vector<Body>& bodies() const { return bodies_; }
    // Circle pairs close enough to be looked at in the last solve.
    size_t pairCount() const { return pairs_.size(); }

    // Rounds over the pairs.
    static constexpr int kIterations = 6;
    // The longest push a body gets in one step.
    static constexpr float kMaxPush = 0.25f;
    // Members may overlap this much, as Box2D lets its contacts sink a little.
    static constexpr float kSlop = 0.005f;
    // Pairs are kept when this close, so that pushes within the step still see their neighbours.
    static constexpr float kMargin = 0.05f;
    // Share of its last push a pressed body starts from: all of it.
    static constexpr float kWarmStart = 1.0f;

private:
    void findPairs();
    void findWalls();
    void warmStart();
    void round();
    void keepOutOfWalls();
    float wallDepth(uint32_t circle, uint32_t wall, Vec2 p, Vec2& normal) const;
    Vec2 centre(uint32_t circle) const {
        const Circle& c = circles_[circle];
        return bodies_[c.body].at + bodies_[c.body].push + c.center;
    }

    struct Pair {
        uint32_t a, b;  // circles
    };
    // What the rounds work on: a pair's bodies, the offset of b's circle centre from a's apart
    // from the bodies' places, reach and shares of the push.
    struct Link {
        uint32_t a, b;
        Vec2 offset;
        float reach;
        float shareA, shareB;
        uint32_t seed;  // parts a pair on one spot
    };
    std::vector<Body> bodies_;
    std::vector<Link> links_;
    std::vector<Vec2> places_;
    std::vector<Circle> circles_;
    struct Wall {
        uint32_t first, count;  // in wallPoints_ / wallNormals_
        float skin;
        Vec2 lo, hi;
    };
    std::vector<Pair> pairs_;
    std::vector<Wall> walls_;
    std::vector<Vec2> wallPoints_, wallNormals_;
    std::vector<Pair> nearWalls_;  // (circle, wall)
    std::vector<uint8_t> pressed_;
    std::vector<Vec2> centres_;
    std::vector<uint32_t> cellStart_, cellItems_, cursor_;
};

}  // namespace xh
