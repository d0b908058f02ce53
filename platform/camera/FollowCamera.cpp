/*
 * Places the object once per call to apply(): it starts from the current position, takes x and y
 * from the target if there is one, then limits them to the box that setConfiner() worked out. The
 * clamp comes last, so the bounds win over the target. Without a target the object is still
 * clamped.
 */
#include "platform/camera/FollowCamera.h"

#include <algorithm>

#include "platform/camera/Camera.h"
#include "platform/core/World.h"

namespace xh {

void FollowCamera::setConfiner(std::vector<Vec2> worldPolygon) {
    polygon_ = std::move(worldPolygon);
    // An empty polygon has no front(), and apply() tests for emptiness before it reads the bounds,
    // so the old ones may stay.
    if (polygon_.empty()) return;
    boundsMin_ = boundsMax_ = polygon_.front();
    for (Vec2 p : polygon_) {
        boundsMin_ = {std::min(boundsMin_.x, p.x), std::min(boundsMin_.y, p.y)};
        boundsMax_ = {std::max(boundsMax_.x, p.x), std::max(boundsMax_.y, p.y)};
    }
}

void FollowCamera::apply() {
    Camera* cam = getComponent<Camera>();
    if (cam) cam->orthographicSize = orthographicSize;
    Vec3 pos = transform().position();
    if (GameObject* target = follow.get()) {
        const Transform& tt = target->transform();
        Vec3 t = tt.position();
        if (followDrawnPose && tt.hasPreviousPose()) {
            // The scene renderer's rule: blend the last two steps, but do not smooth a jump.
            Vec3 before = tt.previousPosition();
            if ((t - before).length() <= 3.0f) {
                float alpha = std::clamp(world().time().interpolation(), 0.0f, 1.0f);
                t = {lerp(before.x, t.x, alpha), lerp(before.y, t.y, alpha), t.z};
            }
        }
        pos.x = t.x;
        pos.y = t.y;
    }
    if (!polygon_.empty()) {
        float aspect = cam ? cam->aspect() : 16.0f / 9.0f;
        Vec2 half{orthographicSize * aspect, orthographicSize};
        auto confine = [](float v, float half, float lo, float hi) {
            // This case must come first, because std::clamp needs its low limit not to exceed its
            // high one. With half 5, a 0..8 range gives 4, while 0..30 keeps v within 5..25.
            if (hi - lo <= 2 * half) return (lo + hi) * 0.5f;
            return std::clamp(v, lo + half, hi - half);
        };
        pos.x = confine(pos.x, half.x, boundsMin_.x, boundsMax_.x);
        pos.y = confine(pos.y, half.y, boundsMin_.y, boundsMax_.y + riseAbove);
    }
    transform().setPosition(pos);
}

}  // namespace xh
