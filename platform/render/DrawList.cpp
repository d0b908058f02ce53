// Shape helpers of the draw list; everything becomes triangles in world space.
#include <algorithm>
#include <cmath>

#include "platform/render/Graphic.h"

namespace xh {

// Alpha is held to 0..1 here, so a value above 1 never strengthens a colour and a negative one
// gives fully clear. The product is cut down, not rounded: 255 at alpha 0.5 becomes 127.
Color DrawList::fade(Color c) const {
    if (alpha_ >= 1) return c;
    float a = alpha_ < 0 ? 0 : alpha_;
    c.a = static_cast<uint8_t>(c.a * a);
    return c;
}

// Position and fade are applied as the vertices are stored, so a later setTransform or setAlpha
// changes only the shapes added after it.
void DrawList::triangle(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc) {
    auto put = [&](Vec2 p, Color col) {
        Vec3 w = m_.apply(Vec3{p});
        verts_.push_back({w.x, w.y, fade(col)});
    };
    put(a, ca);
    put(b, cb);
    put(c, cc);
}

// The corners must run in order round the shape, because it is split along the a-c diagonal.
void DrawList::quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col) {
    triangle(a, b, c, col);
    triangle(a, c, d, col);
}

void DrawList::rect(Vec2 center, Vec2 size, Color col) {
    rectGradient(center, size, col, col);
}

void DrawList::rectGradient(Vec2 center, Vec2 size, Color top, Color bottom) {
    Vec2 h = size * 0.5f;
    Vec2 bl = center + Vec2{-h.x, -h.y}, br = center + Vec2{h.x, -h.y};
    Vec2 tr = center + Vec2{h.x, h.y}, tl = center + Vec2{-h.x, h.y};
    // Both triangles give the shared bl-tr diagonal the same colours at its ends, so the gradient
    // has no seam there.
    triangle(bl, br, tr, bottom, bottom, top);
    triangle(bl, tr, tl, bottom, top, top);
}

int DrawList::segmentsFor(float radius, int asked) const {
    if (ppu_ <= 0) return asked;
    // About one segment per 3 pixels of circumference keeps the outline smooth on screen.
    float scale = std::sqrt(std::fabs(m_.a * m_.d - m_.b * m_.c));
    float px = std::fabs(radius) * scale * ppu_;
    // A radius of 5 pixels has a circumference of 31.4, which gives 10 segments.
    int need = static_cast<int>(2.0f * 3.14159265f * px / 3.0f);
    return std::clamp(need, 6, asked);
}

// False means nothing was added and the caller must build the shape from triangles; true means the
// quad is already in the list.
bool DrawList::roundQuad(Vec2 center, float radius, float innerRatio, Color col) {
    if (!sprites_ || ppu_ <= 0 || radius <= 0) return false;
    // The longer axis decides the picture's size, so a squashed circle stays sharp.
    float axis = std::max(std::hypot(m_.a, m_.b), std::hypot(m_.c, m_.d));
    // The diameter is rounded up so the picture asked for is not smaller than the shape on screen:
    // radius 0.5 at 45 pixels per unit asks for 45, at 45.5 for 46.
    int px = static_cast<int>(std::ceil(2 * radius * axis * ppu_));
    UvRect uv = sprites_->roundSprite(px, innerRatio);
    if (!uv.valid()) return false;
    // A disc or ring is the same whichever way up the picture is drawn.
    picture(center - Vec2{radius, radius}, center + Vec2{radius, radius}, uv, col);
    return true;
}

void DrawList::picture(Vec2 lo, Vec2 hi, const UvRect& uv, Color col) {
    // Local y is up and the atlas's v runs down.
    Color c = fade(col);
    // Stores vertices directly because triangle() takes no texture coordinates; c is already faded
    // and must not be faded again.
    auto put = [&](Vec2 p, float u, float v) {
        Vec3 w = m_.apply(Vec3{p});
        verts_.push_back({w.x, w.y, c, u, v});
    };
    put(lo, uv.u0, uv.v1);
    put({hi.x, lo.y}, uv.u1, uv.v1);
    put(hi, uv.u1, uv.v0);
    put(lo, uv.u0, uv.v1);
    put(hi, uv.u1, uv.v0);
    put({lo.x, hi.y}, uv.u0, uv.v0);
}

void DrawList::picture(Vec2 lo, Vec2 hi, const UvRect& uv, Color col, const Vec2* outline, int outlineCount) {
    // A box without width or height would divide by zero in the mapping below, so it goes to the
    // plain version too. The negated tests also catch NaN.
    if (!outline || outlineCount < 3 || !(hi.x > lo.x) || !(hi.y > lo.y)) {
        picture(lo, hi, uv, col);
        return;
    }
    Color c = fade(col);
    // Each point samples the atlas where the box's own mapping puts it.
    auto put = [&](Vec2 p) {
        const float fx = (p.x - lo.x) / (hi.x - lo.x), fy = (p.y - lo.y) / (hi.y - lo.y);
        Vec3 w = m_.apply(Vec3{p});
        verts_.push_back({w.x, w.y, c, uv.u0 + (uv.u1 - uv.u0) * fx, uv.v1 + (uv.v0 - uv.v1) * fy});
    };
    // A fan from the first point, which covers the outline exactly only if it is convex. Eight
    // points give six triangles.
    for (int i = 1; i + 1 < outlineCount; ++i) {
        put(outline[0]);
        put(outline[i]);
        put(outline[i + 1]);
    }
}

void DrawList::circle(Vec2 center, float radius, Color col, int segments) {
    // Fewer than 8 segments asks for a polygon, not a circle.
    if (segments >= 8 && roundQuad(center, radius, 0, col)) return;
    // Reached for polygons and whenever the atlas has no picture to offer.
    segments = segmentsFor(radius, segments);
    if (segments < 3) segments = 3;
    float step = 2.0f * 3.14159265f / static_cast<float>(segments);
    Vec2 prev = center + Vec2{radius, 0};
    for (int i = 1; i <= segments; ++i) {
        Vec2 p = center +
                 Vec2{radius * std::cos(step * static_cast<float>(i)), radius * std::sin(step * static_cast<float>(i))};
        triangle(center, prev, p, col);
        prev = p;
    }
}

// The radius runs along the middle of the band, which reaches half the width to either side.
void DrawList::ring(Vec2 center, float radius, float width, Color col, int segments) {
    // Width below twice the radius keeps the inner radius above zero. Radius 1 and width 0.5 give
    // an outer radius of 1.25, an inner one of 0.75 and a ratio of 0.6.
    if (segments >= 8 && radius > 0 && width > 0 && width < 2 * radius &&
        roundQuad(center, radius + width * 0.5f, (radius - width * 0.5f) / (radius + width * 0.5f), col))
        return;
    segments = segmentsFor(radius, segments);
    if (segments < 3) segments = 3;
    float step = 2.0f * 3.14159265f / static_cast<float>(segments);
    float r0 = radius - width * 0.5f, r1 = radius + width * 0.5f;
    for (int i = 0; i < segments; ++i) {
        float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
        quad(center + d0 * r0, center + d0 * r1, center + d1 * r1, center + d1 * r0, col);
    }
}

void DrawList::polygon(const std::vector<Vec2>& points, Color col) {
    if (points.size() < 3) return;
    // The fan's centre is the plain average of the corners, not the centre of the area, so crowded
    // corners pull it towards them.
    Vec2 c{};
    for (Vec2 p : points) c += p;
    c = c / static_cast<float>(points.size());
    for (size_t i = 0; i < points.size(); ++i) triangle(c, points[i], points[(i + 1) % points.size()], col);
}

void DrawList::line(Vec2 a, Vec2 b, float width, Color col) {
    Vec2 d = (b - a).normalized();
    // Half the width at right angles to the line; the ends are cut square at a and b.
    Vec2 n{-d.y * width * 0.5f, d.x * width * 0.5f};
    quad(a + n, b + n, b - n, a - n, col);
}

// Only the position and a size are kept, so text does not turn or stretch with the object. A
// transform scaling 2 by 8 enlarges it by the square root of 16, which is 4.
void DrawList::text(const std::string& utf8, Vec2 at, float worldSize, Color col) {
    Vec3 w = m_.apply(Vec3{at});
    float scale = std::sqrt(std::fabs(m_.a * m_.d - m_.b * m_.c));
    texts_.push_back({utf8, {w.x, w.y}, worldSize * scale, fade(col)});
}

}  // namespace xh
