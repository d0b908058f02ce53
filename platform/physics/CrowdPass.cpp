// The crowd pass: circles sorted into cells as wide as the widest pair can reach, pairs taken
// from each cell and its forward neighbours, then a few rounds of pushing pairs apart.
#include "platform/physics/CrowdPass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"

namespace xh {

namespace {

// Pushes shorter than this are none.
constexpr float kLeast = 1e-5f;
// A body sunk deeper than this into another or a wall, where the step would put it, is pressed.
constexpr float kPressed = 2 * CrowdPass::kSlop;

}  // namespace

void CrowdPass::clear() {
    bodies_.clear();
    circles_.clear();
    walls_.clear();
    wallPoints_.clear();
    wallNormals_.clear();
}

uint32_t CrowdPass::addBody(Vec2 at, float invMass, Vec2 lastPush) {
    XH_ASSERT(invMass >= 0 && std::isfinite(invMass));
    bodies_.push_back({at, invMass, {}, lastPush});
    return static_cast<uint32_t>(bodies_.size() - 1);
}

void CrowdPass::addCircle(uint32_t body, Vec2 center, float radius) {
    XH_ASSERT(body < bodies_.size());
    circles_.push_back({body, center, radius});
}

void CrowdPass::addWall(const Vec2* points, const Vec2* normals, int count, float skin) {
    if (count < 3) return;
    Wall w{static_cast<uint32_t>(wallPoints_.size()), static_cast<uint32_t>(count), skin, points[0], points[0]};
    for (int i = 0; i < count; ++i) {
        wallPoints_.push_back(points[i]);
        wallNormals_.push_back(normals[i]);
        w.lo = {std::min(w.lo.x, points[i].x), std::min(w.lo.y, points[i].y)};
        w.hi = {std::max(w.hi.x, points[i].x), std::max(w.hi.y, points[i].y)};
    }
    walls_.push_back(w);
}

void CrowdPass::findWalls() {
    nearWalls_.clear();
    if (walls_.empty()) return;
    for (uint32_t i = 0; i < circles_.size(); ++i) {
        const Vec2 p = centre(i);
        const float reach = circles_[i].radius + kMargin + kMaxPush;
        for (uint32_t k = 0; k < walls_.size(); ++k) {
            const Wall& w = walls_[k];
            const float r = reach + w.skin;
            if (p.x + r < w.lo.x || p.x - r > w.hi.x || p.y + r < w.lo.y || p.y - r > w.hi.y) continue;
            nearWalls_.push_back({i, k});
        }
    }
}

// As Box2D meets a circle with a polygon: the face of deepest separation, or the nearer corner
// of it when the centre lies beyond either end. How deep the circle at p is in, and which way out.
float CrowdPass::wallDepth(uint32_t circle, uint32_t wall, Vec2 p, Vec2& normal) const {
    const Wall& w = walls_[wall];
    const float reach = circles_[circle].radius + w.skin;
    const Vec2* v = &wallPoints_[w.first];
    const Vec2* n = &wallNormals_[w.first];
    uint32_t face = 0;
    float separation = -1e30f;
    for (uint32_t i = 0; i < w.count; ++i) {
        const float s = Vec2::dot(n[i], p - v[i]);
        if (s > reach) return 0;
        if (s > separation) {
            separation = s;
            face = i;
        }
    }
    normal = n[face];
    if (separation > 0) {
        const Vec2 v1 = v[face], v2 = v[(face + 1) % w.count];
        const float u1 = Vec2::dot(p - v1, v2 - v1), u2 = Vec2::dot(p - v2, v1 - v2);
        if (u1 <= 0 || u2 <= 0) {
            const Vec2 d = p - (u1 <= 0 ? v1 : v2);
            const float dist = d.length();
            if (dist >= reach || dist <= 1e-6f) return 0;
            normal = d / dist;
            return reach - dist;
        }
    }
    return reach - separation;
}

void CrowdPass::findPairs() {
    pairs_.clear();
    const size_t n = circles_.size();
    if (n < 2) return;
    centres_.resize(n);
    float widest = 0;
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (size_t i = 0; i < n; ++i) {
        const Circle& c = circles_[i];
        const Vec2 p = bodies_[c.body].at + c.center;
        centres_[i] = p;
        widest = std::max(widest, c.radius);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // A pair reaches at most two of the widest radii: neighbouring cells hold every candidate.
    float cell = std::max(2 * widest + kMargin, 1e-3f);
    const double budget = std::max<double>(1024, 4.0 * static_cast<double>(n));
    while ((std::floor((hi.x - lo.x) / cell) + 1) * (std::floor((hi.y - lo.y) / cell) + 1) > budget) cell *= 2;
    const float inv = 1 / cell;
    const int nx = static_cast<int>(std::floor((hi.x - lo.x) * inv)) + 1;
    const int ny = static_cast<int>(std::floor((hi.y - lo.y) * inv)) + 1;
    auto cellOf = [&](Vec2 p) {
        const int x = std::clamp(static_cast<int>((p.x - lo.x) * inv), 0, nx - 1);
        const int y = std::clamp(static_cast<int>((p.y - lo.y) * inv), 0, ny - 1);
        return static_cast<size_t>(y) * static_cast<size_t>(nx) + static_cast<size_t>(x);
    };

    const size_t cells = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    cellStart_.assign(cells + 1, 0);
    for (size_t i = 0; i < n; ++i) ++cellStart_[cellOf(centres_[i]) + 1];
    for (size_t c = 1; c <= cells; ++c) cellStart_[c] += cellStart_[c - 1];
    cellItems_.resize(n);
    cursor_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < n; ++i) cellItems_[cursor_[cellOf(centres_[i])]++] = static_cast<uint32_t>(i);

    auto consider = [&](uint32_t i, uint32_t j) {
        const Circle& a = circles_[i];
        const Circle& b = circles_[j];
        if (a.body == b.body) return;
        const float reach = a.radius + b.radius + kMargin;
        if ((centres_[i] - centres_[j]).sqrLength() >= reach * reach) return;
        pairs_.push_back({i, j});
    };
    // The cell itself and the four neighbours ahead of it: every neighbouring pair of cells once.
    constexpr int kAhead[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            const size_t c = static_cast<size_t>(y) * static_cast<size_t>(nx) + static_cast<size_t>(x);
            const uint32_t from = cellStart_[c], to = cellStart_[c + 1];
            if (from == to) continue;
            for (uint32_t i = from; i < to; ++i)
                for (uint32_t j = i + 1; j < to; ++j) consider(cellItems_[i], cellItems_[j]);
            for (const auto& d : kAhead) {
                const int ox = x + d[0], oy = y + d[1];
                if (ox < 0 || ox >= nx || oy >= ny) continue;
                const size_t o = static_cast<size_t>(oy) * static_cast<size_t>(nx) + static_cast<size_t>(ox);
                for (uint32_t i = from; i < to; ++i)
                    for (uint32_t j = cellStart_[o]; j < cellStart_[o + 1]; ++j) consider(cellItems_[i], cellItems_[j]);
            }
        }
}

// Bodies still pressed into a neighbour or a wall where the step would put them start from
// their last push; the others start from none, so a crowd that has come apart does not drift
// on.
void CrowdPass::warmStart() {
    pressed_.assign(bodies_.size(), 0);
    for (const Pair& p : pairs_) {
        const Circle& a = circles_[p.a];
        const Circle& b = circles_[p.b];
        const float reach = a.radius + b.radius - kPressed;
        if ((centres_[p.a] - centres_[p.b]).sqrLength() < reach * reach) pressed_[a.body] = pressed_[b.body] = 1;
    }
    for (const Pair& p : nearWalls_) {
        Vec2 normal;
        if (wallDepth(p.a, p.b, centre(p.a), normal) > kPressed) pressed_[circles_[p.a].body] = 1;
    }
    // One that was still catching up on a deep overlap (its push cut short) has no steady push.
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (pressed_[i] && bodies_[i].warm.sqrLength() < 0.99f * kMaxPush * kMaxPush)
            bodies_[i].push = bodies_[i].warm * kWarmStart;
}

// One round over the links: each pair sunk deeper than its reach is pushed apart.
void CrowdPass::round() {
    for (const Link& l : links_) {
        Vec2& pa = places_[l.a];
        Vec2& pb = places_[l.b];
        const Vec2 d = pb - pa + l.offset;
        const float dist2 = d.sqrLength();
        if (dist2 >= l.reach * l.reach) continue;
        const float dist = std::sqrt(dist2);
        Vec2 normal;
        if (dist > 1e-6f) {
            normal = d / dist;
        } else {
            // Two on one spot (spawned together): part them along a direction of their own.
            const float angle = static_cast<float>(l.seed % 6283u) * 1e-3f;
            normal = {std::cos(angle), std::sin(angle)};
        }
        const Vec2 move = normal * (l.reach - dist);
        pa -= move * l.shareA;
        pb += move * l.shareB;
    }
}

void CrowdPass::keepOutOfWalls() {
    for (const Pair& p : nearWalls_) {
        const Circle& c = circles_[p.a];
        if (bodies_[c.body].invMass <= 0) continue;
        Vec2& place = places_[c.body];
        Vec2 normal;
        const float depth = wallDepth(p.a, p.b, place + c.center, normal) - kSlop;
        if (depth > 0) place += normal * depth;
    }
}

void CrowdPass::solve() {
    findPairs();
    findWalls();
    warmStart();
    // The rounds work on compact copies: each body's place so far, each pair's bodies, offsets,
    // reach and shares of the push.
    links_.clear();
    for (const Pair& p : pairs_) {
        const Circle& a = circles_[p.a];
        const Circle& b = circles_[p.b];
        const float wa = bodies_[a.body].invMass, wb = bodies_[b.body].invMass;
        if (wa + wb <= 0) continue;
        links_.push_back({a.body, b.body, b.center - a.center, a.radius + b.radius - kSlop, wa / (wa + wb),
                          wb / (wa + wb), p.a * 2654435761u + p.b});
    }
    places_.resize(bodies_.size());
    for (size_t i = 0; i < bodies_.size(); ++i) places_[i] = bodies_[i].at + bodies_[i].push;
    for (int r = 0; r < kIterations; ++r) {
        round();
        keepOutOfWalls();
    }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Body& b = bodies_[i];
        b.push = places_[i] - b.at;
        const float len = b.push.length();
        if (len > kMaxPush)
            b.push = b.push * (kMaxPush / len);
        else if (len < kLeast)
            b.push = {};  // rounding left over from pushes that cancel
        XH_ASSERT(b.invMass > 0 || (b.push.x == 0 && b.push.y == 0));
    }
}

}  // namespace xh
