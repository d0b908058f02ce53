// What widgets draw with: shapes in the widget's own space (canvas units, y up) turned into
// window-pixel triangles, and text, all multiplied by the tint of the enclosing groups.
// Triangles are batched and handed to the renderer before any text, so order is kept.
#pragma once
#include <string_view>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiGeometry.h"

namespace xh {

// Colour multiplier, each channel 0..1.
struct Tint {
    float r = 1, g = 1, b = 1, a = 1;
    Tint operator*(const Tint& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Tint of(Color c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
};

class UiDrawList {
public:
    explicit UiDrawList(Renderer* target = nullptr) : target_(target) {}

    // Local space of the widget being drawn -> window pixels.
    void setTransform(const Affine& toWindow) { m_ = toWindow; }
    const Affine& transform() const { return m_; }
    Vec2 toWindow(Vec2 local) const { return m_.apply(Vec3{local}).xy(); }
    // Window pixels per local unit (text sizes follow it).
    float pixelScale() const;

    void setTint(Tint t) { tint_ = t; }
    const Tint& tint() const { return tint_; }
    Color tinted(Color c) const;

    // Later shapes keep only their part where dot(p - point, normal) >= 0 (local space).
    void clipHalfPlane(Vec2 point, Vec2 normal) { clip_.push_back({point, normal}); }
    void clearClip() { clip_.clear(); }

    void triangle(Vec2 a, Vec2 b, Vec2 c, Color ca, Color cb, Color cc);
    void triangle(Vec2 a, Vec2 b, Vec2 c, Color col) { triangle(a, b, c, col, col, col); }
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color col);
    void rect(const Rect& r, Color col);
    // Vertical: `from` at the top, `to` at the bottom; horizontal: `from` left, `to` right.
    void gradient(const Rect& r, Color from, Color to, bool vertical);
    // Round shapes come from the renderer's atlas as pictures where it has one (and nothing is
    // clipped); otherwise they are fans of triangles.
    void roundedRect(const Rect& r, float radius, Color col);
    void ellipse(const Rect& bounds, Color col, int segments = 40);
    void circle(Vec2 center, float radius, Color col, int segments = 32);
    void line(Vec2 a, Vec2 b, float width, Color col);
    // Convex outline, filled from its first point.
    void convex(const std::vector<Vec2>& points, Color col);

    // One line of text, top at `at` (local space); size in local units.
    void text(std::string_view utf8, Vec2 at, float size, Color col, TextAlign align = TextAlign::Left);
    // Same, already in window pixels.
    void textAt(std::string_view utf8, Vec2 windowPx, int pixelSize, Color col, TextAlign align = TextAlign::Left);
    // Shaded from `top` to `bottom` down the line.
    void textGradientAt(std::string_view utf8, Vec2 windowPx, int pixelSize, Color top, Color bottom,
                        TextAlign align = TextAlign::Left);
    Renderer* renderer() const { return target_; }

    // Hands the batched triangles to the renderer.
    void flush();
    const std::vector<Vertex>& vertices() const { return verts_; }

private:
    // The renderer's disc picture for a diameter in local units; invalid where there is none.
    UvRect disc(float diameter) const;
    // The atlas area u0..u1 x v0..v1 over the local rectangle (v0 at its top).
    void sprite(const Rect& r, float u0, float v0, float u1, float v1, Color col);
    struct Plane {
        Vec2 point, normal;
    };
    Renderer* target_;
    Affine m_;
    Tint tint_;
    std::vector<Plane> clip_;
    std::vector<Vertex> verts_;
};

}  // namespace xh
