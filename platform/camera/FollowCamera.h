// Keeps the camera on a target and the view inside the map.
// Each frame (update) the object is moved to the target's world position (its own z is kept;
// with followDrawnPose, to where the target is drawn between fixed steps, so that a moving
// target stands still on screen),
// then clamped so that the whole view rectangle stays inside the confiner; on an axis where
// the view is larger than the confiner it is centred on it instead. The confiner is used by its
// axis-aligned bounding box, which is exact for the rectangular maps the game has; for other
// shapes the view may show what lies outside the polygon but inside its box.
// The Camera on the same object gets orthographicSize and supplies the aspect; without one
// the view is taken as 16:9.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace xh {

class FollowCamera : public Component {
public:
    float orthographicSize = 5;
    Ref<GameObject> follow;  // stays put while empty
    // Follow the target's pose interpolated between its last two fixed steps, as the scene
    // renderer draws it (only when the target has a pose snapshot, i.e. carries a Graphic).
    bool followDrawnPose = true;
    // How far the view may reach above the confiner's top: room for a band of interface drawn
    // over the top of the map, so that what stands at the top edge is not hidden under it.
    float riseAbove = 0;

    // World-space points of the confining polygon; empty lifts the bounds.
    void setConfiner(std::vector<Vec2> worldPolygon);
    void clearConfiner() { setConfiner({}); }
    const std::vector<Vec2>& confiner() const { return polygon_; }

    // Follows and clamps now; update() calls it every frame, and a driver may call it again
    // right before drawing.
    void apply();
    void update() override { apply(); }

private:
    std::vector<Vec2> polygon_;
    Vec2 boundsMin_, boundsMax_;
};

}  // namespace xh
