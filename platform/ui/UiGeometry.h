// Rectangles, anchor presets and layout frames of the interface. Canvas units are reference
// pixels of the 1280x720 canvas, origin at its centre, x right, y up (like world space).
#pragma once
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace xh {

// An axis-aligned rectangle; (x, y) is the corner with the smallest coordinates (lower-left
// in canvas units, top-left in window pixels).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;

    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + w, y + h}; }
    constexpr Vec2 size() const { return {w, h}; }
    constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    // (0, 0) is the min corner, (1, 1) the max corner.
    constexpr Vec2 pointAt(Vec2 n) const { return {x + w * n.x, y + h * n.y}; }
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

// Where a widget hangs in its parent's rect. Stretch spans the whole parent.
enum class Anchor { Center, TopLeft, Top, TopRight, Left, Right, BottomLeft, Bottom, BottomRight, Stretch };

// The anchor's span in the parent rect, normalised: (0, 0) lower-left, (1, 1) upper-right.
// Every preset but Stretch is a single point (min == max).
struct AnchorSpan {
    Vec2 min, max;
};
AnchorSpan anchorSpan(Anchor a);

// A laid-out object: its own space (origin at its pivot, canvas units, y up), the map from
// that space to the canvas, and its rect in that space.
struct UiFrame {
    Affine toCanvas;
    Rect rect;
};

}  // namespace xh
