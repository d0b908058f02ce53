// The outlines of the collider kinds.
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Geometry.h"

namespace xh {

// Passes half extents: size 2 x 1 at scale (3, 1) gives corners at 3 and 0.5 from the centre. The
// fabs keeps the corners in counter-clockwise order when a size is negative.
void BoxCollider2D::describe(ShapeSink& out) const {
    Vec2 s = out.scale();
    float hx = std::fabs(size_.x) * s.x * 0.5f, hy = std::fabs(size_.y) * s.y * 0.5f;
    const Vec2 corners[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    out.outline(offset(), corners, 4);
}

void CircleCollider2D::describe(ShapeSink& out) const {
    Vec2 s = out.scale();
    out.circle(offset(), std::fabs(radius_) * std::max(s.x, s.y));
}

void CapsuleCollider2D::describe(ShapeSink& out) const {
    Vec2 s = out.scale();
    float sx = std::fabs(size_.x) * s.x, sy = std::fabs(size_.y) * s.y;
    bool vertical = direction_ == CapsuleDirection::Vertical;
    float across = vertical ? sx : sy, along = vertical ? sy : sx;
    // No straight side is left between the caps, so a circle as wide as the capsule stands in: 1
    // across and 0.5 along gives radius 0.5.
    if (along <= across) {
        out.circle(offset(), across * 0.5f);
        return;
    }
    std::vector<Vec2> pts = geom::capsuleOutline(across, along);
    // Swapping x and y lays the upright outline on its side.
    if (!vertical)
        for (Vec2& p : pts) p = {p.y, p.x};
    out.outline(offset(), pts.data(), static_cast<int>(pts.size()));
}

// The offset goes in before the split because polygon() takes no centre; scaling is left to the
// sink.
void PolygonCollider2D::describe(ShapeSink& out) const {
    std::vector<Vec2> local;
    local.reserve(points_.size());
    for (Vec2 p : points_) local.push_back(p + offset());
    for (const std::vector<Vec2>& piece : geom::convexPieces(local))
        out.polygon(piece.data(), static_cast<int>(piece.size()));
}

std::vector<Vec2> PolygonCollider2D::worldPoints() const {
    Affine m = transform().localToWorld();
    std::vector<Vec2> out;
    out.reserve(points_.size());
    for (Vec2 p : points_) out.push_back(m.apply(Vec3(p + offset())).xy());
    return out;
}

}  // namespace xh
