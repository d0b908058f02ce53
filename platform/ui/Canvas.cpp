// Letterbox maths and canvas registration.
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace xh {

// Spans are fractions of a rect with y up, so Top is y = 1. Point anchors have min equal to max;
// only Stretch spans an area.
AnchorSpan anchorSpan(Anchor a) {
    auto point = [](float x, float y) { return AnchorSpan{{x, y}, {x, y}}; };
    switch (a) {
        case Anchor::Center:
            return point(0.5f, 0.5f);
        case Anchor::TopLeft:
            return point(0, 1);
        case Anchor::Top:
            return point(0.5f, 1);
        case Anchor::TopRight:
            return point(1, 1);
        case Anchor::Left:
            return point(0, 0.5f);
        case Anchor::Right:
            return point(1, 0.5f);
        case Anchor::BottomLeft:
            return point(0, 0);
        case Anchor::Bottom:
            return point(0.5f, 0);
        case Anchor::BottomRight:
            return point(1, 0);
        case Anchor::Stretch:
            return {{0, 0}, {1, 1}};
    }
    return point(0.5f, 0.5f);
}

void Canvas::awake() {
    UiSystem::of(world()).addCanvas(*this);
}

void Canvas::onDestroy() {
    if (auto* ui = world().system<UiSystem>()) ui->removeCanvas(*this);
}

void Canvas::setOutputSize(int width, int height) {
    // A minimised window reports 0; one pixel keeps the maps invertible.
    outW_ = std::max(width, 1);
    outH_ = std::max(height, 1);
    // The smaller ratio wins so the whole canvas fits: 1920x1200 gives min(1.5, 1.667) = 1.5, a
    // 1920x1080 viewport and an offset of (0, 60).
    scale_ = std::min(static_cast<float>(outW_) / kReferenceWidth, static_cast<float>(outH_) / kReferenceHeight);
    offset_ = {(static_cast<float>(outW_) - kReferenceWidth * scale_) * 0.5f,
               (static_cast<float>(outH_) - kReferenceHeight * scale_) * 0.5f};
}

Rect Canvas::viewport() const {
    return {offset_.x, offset_.y, kReferenceWidth * scale_, kReferenceHeight * scale_};
}

Vec2 Canvas::canvasToWindow(Vec2 p) const {
    // Canvas space has its origin in the middle with y up, window space at the top-left with y
    // down. In a 1920x1200 window (-640, 360) lands on (0, 60).
    return {offset_.x + (p.x + kReferenceWidth / 2) * scale_, offset_.y + (kReferenceHeight / 2 - p.y) * scale_};
}

Vec2 Canvas::windowToCanvas(Vec2 w) const {
    // Inverse of canvasToWindow. Points over the black bars come out beyond the reference rect
    // instead of being clamped to it.
    return {(w.x - offset_.x) / scale_ - kReferenceWidth / 2, kReferenceHeight / 2 - (w.y - offset_.y) / scale_};
}

Affine Canvas::canvasToWindowMatrix() const {
    // The same map as canvasToWindow with the products multiplied out; change the two together.
    Affine m;
    m.a = scale_;
    m.d = -scale_;
    m.tx = offset_.x + kReferenceWidth / 2 * scale_;
    m.ty = offset_.y + kReferenceHeight / 2 * scale_;
    return m;
}

Vec2 Canvas::anchorPoint(Anchor a) {
    AnchorSpan s = anchorSpan(a);
    return referenceRect().pointAt((s.min + s.max) * 0.5f);
}

}  // namespace xh
