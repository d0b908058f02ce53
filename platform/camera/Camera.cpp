/*
 * Maps points between world, viewport and screen space. The screen conversions go through the
 * viewport ones, and worldToScreenMatrix() packs the same mapping into one transform. They all
 * depend on the transform's position, orthographicSize and the last accepted viewport size, so a
 * result is stale once one of these changes. orthographicSize must not be zero, as it is divided
 * by.
 */
#include "platform/camera/Camera.h"

namespace xh {

void Camera::setViewport(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) return;  // a minimised window reports 0 x 0: keep the last size
    width_ = widthPx;
    height_ = heightPx;
}

float Camera::aspect() const {
    return static_cast<float>(width_) / static_cast<float>(height_);
}

Vec2 Camera::viewSize() const {
    return {2 * orthographicSize * aspect(), 2 * orthographicSize};
}

Vec3 Camera::worldToViewport(Vec3 world) const {
    Vec3 cam = transform().position();
    Vec2 size = viewSize();
    return {(world.x - cam.x) / size.x + 0.5f, (world.y - cam.y) / size.y + 0.5f, world.z - cam.z};
}

Vec3 Camera::viewportToWorld(Vec3 viewport) const {
    Vec3 cam = transform().position();
    Vec2 size = viewSize();
    return {cam.x + (viewport.x - 0.5f) * size.x, cam.y + (viewport.y - 0.5f) * size.y, cam.z + viewport.z};
}

Vec3 Camera::worldToScreen(Vec3 world) const {
    Vec3 v = worldToViewport(world);
    return {v.x * static_cast<float>(width_), (1 - v.y) * static_cast<float>(height_), v.z};
}

Vec3 Camera::screenToWorld(Vec3 screen) const {
    return viewportToWorld(
        {screen.x / static_cast<float>(width_), 1 - screen.y / static_cast<float>(height_), screen.z});
}

Affine Camera::worldToScreenMatrix() const {
    Vec3 cam = transform().position();
    float ppu = static_cast<float>(height_) / (2 * orthographicSize);  // pixels per world unit
    Affine m;
    m.a = ppu;
    m.d = -ppu;
    // With the default 1280 x 720 and size 5, ppu is 72. For a camera at the origin, world (1, 1)
    // lands on pixel (712, 288), as it does through worldToScreen().
    m.tx = static_cast<float>(width_) * 0.5f - cam.x * ppu;
    m.ty = static_cast<float>(height_) * 0.5f + cam.y * ppu;
    m.tz = -cam.z;
    return m;
}

}  // namespace xh
