// Hulls, convex splitting and capsule outlines.
#include "platform/physics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace xh::geom {

namespace {

// Twice the signed area of triangle o, a, b: positive when the path turns left at a, zero when the
// three are collinear. For (0,0), (1,0), (0,1) it is 1.
float cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The corners must run counter-clockwise. A point on an edge counts as inside.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

}  // namespace

float signedArea2(const std::vector<Vec2>& pts) {
    float s = 0;
    // The modulo closes the outline, so the first point must not be repeated. An empty list gives
    // 0.
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        s += a.x * b.y - a.y * b.x;
    }
    return s;
}

std::vector<Vec2> convexHull(std::vector<Vec2> pts, float weld) {
    // The chain below relies on this order, by x and then y. It also decides which of several
    // close points survives the weld: the first.
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2> unique;
    for (Vec2 p : pts) {
        bool dup = false;
        for (Vec2 q : unique)
            if ((p - q).sqrLength() < weld * weld) {
                dup = true;
                break;
            }
        if (!dup) unique.push_back(p);
    }
    if (unique.size() < 3) return {};
    // Monotone chain; a non-positive turn drops the middle point.
    std::vector<Vec2> hull(unique.size() * 2);
    size_t k = 0;
    for (Vec2 p : unique) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The way back starts at the second-last point, and lower keeps its pops from reaching into
    // the finished lower chain.
    for (size_t i = unique.size() - 1, lower = k + 1; i-- > 0;) {
        Vec2 p = unique[i];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The way back ends on the starting point again, so the last entry is dropped. For a unit
    // square k ends at 5 and four corners remain.
    hull.resize(k - 1);
    if (hull.size() < 3) return {};
    return hull;
}

std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& outline) {
    std::vector<Vec2> poly;
    for (Vec2 p : outline)
        if (poly.empty() || (p - poly.back()).sqrLength() > 1e-12f) poly.push_back(p);
    while (poly.size() > 1 && (poly.front() - poly.back()).sqrLength() <= 1e-12f) poly.pop_back();
    if (poly.size() < 3) return {};
    // From here a positive cross means a convex corner, which both the convexity test and the
    // clipping rely on.
    if (signedArea2(poly) < 0) std::reverse(poly.begin(), poly.end());

    size_t n = poly.size();
    bool convex = true;
    for (size_t i = 0; i < n && convex; ++i)
        if (cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]) < 0) convex = false;
    if (convex) return {poly};

    // Ear clipping.
    std::vector<std::vector<Vec2>> out;
    std::vector<size_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = i;
    while (idx.size() > 3) {
        bool clipped = false;
        for (size_t i = 0, m = idx.size(); i < m; ++i) {
            Vec2 a = poly[idx[(i + m - 1) % m]], b = poly[idx[i]], c = poly[idx[(i + 1) % m]];
            // A reflex or flat corner cannot be an ear.
            if (cross(a, b, c) <= 0) continue;
            bool blocked = false;
            for (size_t j = 0; j < m && !blocked; ++j) {
                Vec2 p = poly[idx[j]];
                if (j == i || j == (i + 1) % m || j == (i + m - 1) % m) continue;
                blocked = inTriangle(p, a, b, c);
            }
            if (blocked) continue;
            out.push_back({a, b, c});
            // Only the tip b goes; a and c stay neighbours along the new edge.
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // self-intersecting outline: keep what was found
    }
    // After an early break more than three corners are left, and they give no piece.
    if (idx.size() == 3) {
        Vec2 a = poly[idx[0]], b = poly[idx[1]], c = poly[idx[2]];
        if (cross(a, b, c) > 0) out.push_back({a, b, c});
    }
    return out;
}

std::vector<Vec2> capsuleOutline(float w, float h) {
    // Each round end gets two points at +-57 degrees from the axis, pushed out to 1.087 r:
    // that balances the chords falling inside the arc against the corners poking out.
    constexpr float kAngle = 57.0f * kDegToRad;
    constexpr float kPush = 1.087f;
    // half is the height of the round ends' centres. With w = 2 and h = 6, r is 1 and half is 2,
    // so the top corners lie near (±0.59, 2.91).
    float r = w * 0.5f, half = h * 0.5f - r;
    float cx = r * kPush * std::cos(kAngle), cy = r * kPush * std::sin(kAngle);
    return {{r, half},   {cx, half + cy},   {-cx, half + cy}, {-r, half},
            {-r, -half}, {-cx, -half - cy}, {cx, -half - cy}, {r, -half}};
}

}  // namespace xh::geom
