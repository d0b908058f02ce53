// Shape tessellation and half-plane clipping (fill amounts) for the interface.
#include "platform/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>

namespace xh {

namespace {

// Turns shapes into batched window-space triangles and forwards text to the renderer. Filled
// shapes break down into triangles, which are clipped in local space and then transformed and
// tinted; round shapes may instead become textured quads that go straight into the same batch. The
// transform and tint are read when a shape is added, so they must be set beforehand, and changing
// them later does not touch what is already batched. The batch goes out before each piece of text
// that is drawn, and the owner must flush once more at the end.
struct ColoredPoint {
    Vec2 p;
    float r, g, b, a;
};

ColoredPoint colored(Vec2 p, Color c) {
    return {p, float(c.r), float(c.g), float(c.b), float(c.a)};
}

ColoredPoint mix(const ColoredPoint& u, const ColoredPoint& v, float t) {
    return {u.p + (v.p - u.p) * t, lerp(u.r, v.r, t), lerp(u.g, v.g, t), lerp(u.b, v.b, t), lerp(u.a, v.a, t)};
}

// Clamping after rounding keeps interpolated or over-tinted values from wrapping: 254.6 becomes
// 255 and so does 300.
uint8_t channel(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0l, 255l));
}

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

// The determinant is the factor by which the transform scales areas, so its root is an average
// length scale: 2 across and 0.5 down gives 1. Rotation does not change it, and fabs keeps
// mirrored transforms positive.
float UiDrawList::pixelScale() const {
    return std::sqrt(std::fabs(m_.a * m_.d - m_.b * m_.c));
}

Color UiDrawList::tinted(Color c) const {
    return {channel(c.r * tint_.r), channel(c.g * tint_.g), channel(c.b * tint_.b), channel(c.a * tint_.a)};
}

// Cuts the triangle by each clip plane in turn, walking the polygon's edges and keeping the inner
// side. Colours travel with the points, so a clipped gradient keeps its shading instead of being
// stretched over the remaining part.
void UiDrawList::triangle(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc) {
    std::vector<ColoredPoint> poly{colored(a, ca), colored(b, cb), colored(c, cc)};
    for (const Plane& pl : clip_) {
        std::vector<ColoredPoint> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const ColoredPoint& u = poly[i];
            const ColoredPoint& v = poly[(i + 1) % poly.size()];
            float du = Vec2::dot(u.p - pl.point, pl.normal), dv = Vec2::dot(v.p - pl.point, pl.normal);
            if (du >= 0) out.push_back(u);
            // The edge crosses the plane, so the crossing point is added. With du = 3 and dv = -1,
            // t is 0.75. The signs differ here, so the divisor cannot be zero.
            if ((du >= 0) != (dv >= 0)) out.push_back(mix(u, v, du / (du - dv)));
        }
        poly.swap(out);
        if (poly.size() < 3) return;
    }
    auto vertex = [&](const ColoredPoint& q) {
        Vec2 w = toWindow(q.p);
        verts_.push_back({w.x, w.y, tinted({channel(q.r), channel(q.g), channel(q.b), channel(q.a)})});
    };
    // A convex polygon stays convex when cut, so a fan from its first point fills it; a triangle
    // cut to four corners yields two triangles.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        vertex(poly[0]);
        vertex(poly[i]);
        vertex(poly[i + 1]);
    }
}

void UiDrawList::quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col) {
    triangle(a, b, c, col);
    triangle(a, c, d, col);
}

void UiDrawList::rect(const Rect& r, Color col) {
    gradient(r, col, col, true);
}

void UiDrawList::gradient(const Rect& r, Color from, Color to, bool vertical) {
    Vec2 bl = r.min(), br{r.x + r.w, r.y}, tr = r.max(), tl{r.x, r.y + r.h};
    // Vertical shading gives both bottom corners `to` and both top corners `from`; horizontal
    // shading gives the left pair `from` and the right pair `to`.
    Color cbl = vertical ? to : from, cbr = to, ctr = vertical ? from : to, ctl = from;
    triangle(bl, br, tr, cbl, cbr, ctr);
    triangle(bl, tr, tl, cbl, ctr, ctl);
}

void UiDrawList::convex(const std::vector<Vec2>& pts, Color col) {
    for (size_t i = 1; i + 1 < pts.size(); ++i) triangle(pts[0], pts[i], pts[i + 1], col);
}

UvRect UiDrawList::disc(float diameter) const {
    // Pictures bypass the clipping in triangle(), so an active clip plane forces the fan of
    // triangles. The negated comparison also turns away NaN.
    if (!target_ || !clip_.empty() || !(diameter > 0)) return {};
    // The longer of the two transformed axes sets the picture's size, so an uneven scale does not
    // ask for too few pixels: diameter 20 with axes 1.5 and 1 asks for 30.
    const float axis = std::max(std::hypot(m_.a, m_.b), std::hypot(m_.c, m_.d));
    return target_->roundSprite(static_cast<int>(std::ceil(diameter * axis)), 0.0f);
}

void UiDrawList::sprite(const Rect& r, float u0, float v0, float u1, float v1, Color col) {
    const Color c = tinted(col);
    auto put = [&](Vec2 p, float u, float v) {
        Vec2 w = toWindow(p);
        verts_.push_back({w.x, w.y, c, u, v});
    };
    // Local y is up, the atlas's v runs down.
    const Vec2 bl = r.min(), br{r.x + r.w, r.y}, tr = r.max(), tl{r.x, r.y + r.h};
    put(bl, u0, v1);
    put(br, u1, v1);
    put(tr, u1, v0);
    put(bl, u0, v1);
    put(tr, u1, v0);
    put(tl, u0, v0);
}

void UiDrawList::roundedRect(const Rect& r, float radius, Color col) {
    // The radius is held to half the shorter side so corners cannot overlap: 50 on a 100 x 40 rect
    // becomes 20.
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (radius <= 0) return rect(r, col);
    if (UvRect uv = disc(radius * 2); uv.valid()) {
        // Corners from the quarters of a disc picture, the rest plain.
        const float um = (uv.u0 + uv.u1) * 0.5f, vm = (uv.v0 + uv.v1) * 0.5f;
        const float x0 = r.x, x1 = r.x + radius, x2 = r.x + r.w - radius, x3 = r.x + r.w;
        const float y0 = r.y, y1 = r.y + radius, y2 = r.y + r.h - radius;
        sprite({x0, y2, radius, radius}, uv.u0, uv.v0, um, vm, col);  // top left
        sprite({x2, y2, radius, radius}, um, uv.v0, uv.u1, vm, col);  // top right
        sprite({x0, y0, radius, radius}, uv.u0, vm, um, uv.v1, col);  // bottom left
        sprite({x2, y0, radius, radius}, um, vm, uv.u1, uv.v1, col);  // bottom right
        // The middle strip takes the full height and the two side strips only the part between
        // corners, so nothing overlaps and translucent colours are not blended twice. A pill shape
        // has y2 equal to y1 and needs no side strips.
        if (x2 > x1) rect({x1, y0, x2 - x1, r.h}, col);
        if (y2 > y1) {
            rect({x0, y1, radius, y2 - y1}, col);
            rect({x2, y1, x3 - x2, y2 - y1}, col);
        }
        return;
    }
    constexpr int kArc = 6;  // segments per corner
    std::vector<Vec2> pts;
    const Vec2 centers[4] = {{r.x + r.w - radius, r.y + r.h - radius},
                             {r.x + radius, r.y + r.h - radius},
                             {r.x + radius, r.y + radius},
                             {r.x + r.w - radius, r.y + radius}};
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kArc; ++i) {
            // Each corner sweeps a quarter turn from where the last one ended, starting at the
            // right of the top-right corner, so the points form one counter-clockwise outline in
            // local space.
            float ang = (static_cast<float>(corner) + static_cast<float>(i) / kArc) * kPi * 0.5f;
            pts.push_back(centers[corner] + Vec2{std::cos(ang), std::sin(ang)} * radius);
        }
    convex(pts, col);
}

void UiDrawList::ellipse(const Rect& b, Color col, int segments) {
    // Fewer than 8 segments asks for a polygon, not a round shape.
    if (segments >= 8) {
        // The picture is sized for the longer side and squeezed along the shorter one, so a 60 x
        // 20 ellipse uses a disc of diameter 60.
        if (UvRect uv = disc(std::max(b.w, b.h)); uv.valid()) {
            sprite(b, uv.u0, uv.v0, uv.u1, uv.v1, col);
            return;
        }
    }
    segments = std::max(segments, 3);
    Vec2 c = b.center();
    std::vector<Vec2> pts;
    for (int i = 0; i < segments; ++i) {
        float ang = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        pts.push_back(c + Vec2{std::cos(ang) * b.w * 0.5f, std::sin(ang) * b.h * 0.5f});
    }
    convex(pts, col);
}

void UiDrawList::circle(Vec2 center, float radius, Color col, int segments) {
    ellipse({center.x - radius, center.y - radius, radius * 2, radius * 2}, col, segments);
}

void UiDrawList::line(Vec2 a, Vec2 b, float width, Color col) {
    Vec2 d = (b - a).normalized();
    Vec2 n{-d.y * width * 0.5f, d.x * width * 0.5f};
    quad(a + n, b + n, b - n, a - n, col);
}

void UiDrawList::text(std::string_view utf8, Vec2 at, float size, Color col, TextAlign align) {
    textAt(utf8, toWindow(at), static_cast<int>(std::lround(size * pixelScale())), col, align);
}

void UiDrawList::textAt(std::string_view utf8, Vec2 w, int pixelSize, Color col, TextAlign align) {
    Color c = tinted(col);
    if (!target_ || utf8.empty() || pixelSize < 1 || c.a == 0) return;
    // Shapes added earlier must reach the renderer first, or they would be drawn over this text.
    // Text that would not show returns above and leaves the batch whole.
    flush();
    target_->drawText(utf8, w.x, w.y, pixelSize, c, align);
}

void UiDrawList::textGradientAt(std::string_view utf8, Vec2 w, int pixelSize, Color top, Color bottom,
                                TextAlign align) {
    Color a = tinted(top), b = tinted(bottom);
    // One visible end is enough to draw, since the line may fade from or to nothing.
    if (!target_ || utf8.empty() || pixelSize < 1 || (a.a == 0 && b.a == 0)) return;
    flush();
    target_->drawTextGradient(utf8, w.x, w.y, pixelSize, a, b, align);
}

void UiDrawList::flush() {
    // The batch is emptied even when there is no renderer to receive it.
    if (target_ && !verts_.empty()) target_->drawTriangles(verts_.data(), static_cast<int>(verts_.size()), nullptr, 0);
    verts_.clear();
}

}  // namespace xh
