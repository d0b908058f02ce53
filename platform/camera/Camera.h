// An orthographic camera looking down the z axis at the xy plane.
// orthographicSize is half the view's height in world units; the width follows from the aspect
// of the viewport the renderer reports with setViewport(). The camera sits at its transform's
// world position; its rotation is not used.
//
// Viewport coordinates run 0..1 from the view's lower-left corner, with z the distance in
// front of the camera (world z minus the camera's z). Screen coordinates are the viewport's
// pixels with y down, like window pixels and pointer events.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace xh {

class Camera : public Component {
public:
    float orthographicSize = 5;

    // Called by the renderer with the drawable size; until then 1280 x 720 is assumed.
    void setViewport(int widthPx, int heightPx);
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    float aspect() const;  // width / height

    Vec2 viewSize() const;  // world units
    Vec3 worldToViewport(Vec3 world) const;
    Vec3 viewportToWorld(Vec3 viewport) const;
    Vec3 worldToScreen(Vec3 world) const;
    Vec3 screenToWorld(Vec3 screen) const;
    // World xy to screen pixels, for the renderer.
    Affine worldToScreenMatrix() const;

private:
    int width_ = 1280, height_ = 720;
};

}  // namespace xh
