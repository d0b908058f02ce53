// Anchored layout: the parent's rect, the anchor span and the pivot give the object's frame.
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

namespace xh {

// Computes where an object lies from its parent's rect, its anchor, size and pivot, and its local
// transform. Layout is worked out afresh on each call: layoutOf recurses up to a canvas or root,
// and layoutChild then composes one frame per level on the way back. Positions live in the
// transform, so moving the transform moves the widget.
Vec2 UiRect::position() const {
    return transform().localPosition().xy();
}

void UiRect::setPosition(Vec2 p) {
    Vec3 lp = transform().localPosition();
    // z is carried over, since only x and y belong to the layout.
    transform().setLocalPosition({p.x, p.y, lp.z});
}

UiRect& UiRect::set(Anchor a, Vec2 pos, Vec2 sz) {
    anchor = a;
    size = sz;
    setPosition(pos);
    return *this;
}

UiFrame UiRect::frame() const {
    return layoutOf(gameObject());
}

Rect UiRect::canvasRect() const {
    return boundsOf(frame());
}

UiFrame layoutChild(const UiFrame& parent, const GameObject& child) {
    const UiRect* r = child.getComponent<UiRect>();
    AnchorSpan span = anchorSpan(r ? r->anchor : Anchor::Stretch);
    Vec2 extra = r ? r->size : Vec2{};
    Vec2 pivot = r ? r->pivot : Vec2{0.5f, 0.5f};

    Vec2 lo = parent.rect.pointAt(span.min), hi = parent.rect.pointAt(span.max);
    // The size adds to the anchor's span, which is zero for a point anchor. Stretch in 1280 x 720
    // with size {-40, -40} gives 1240 x 680; a larger negative size stops at 0.
    Vec2 size{std::max(hi.x - lo.x + extra.x, 0.0f), std::max(hi.y - lo.y + extra.y, 0.0f)};
    Vec2 ref{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};

    const Transform& t = child.transform();
    Vec3 pos = t.localPosition(), scale = t.localScale();
    float c = std::cos(t.localRotation() * kDegToRad), s = std::sin(t.localRotation() * kDegToRad);
    Affine local;
    local.a = c * scale.x;
    local.b = s * scale.x;
    local.c = -s * scale.y;
    local.d = c * scale.y;
    local.tx = ref.x + pos.x;
    local.ty = ref.y + pos.y;

    // The rect is placed around the pivot, which is the local origin, so scale and rotation turn
    // about it. Size 100 x 40 with a centred pivot gives {-50, -20, 100, 40}.
    return {parent.toCanvas * local, {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}};
}

UiFrame layoutOf(const GameObject& go) {
    const GameObject* parent = go.parent();
    // A canvas starts a new layout even under a parent, and its own transform plays no part.
    if (!parent || go.getComponent<Canvas>()) return {Affine{}, Canvas::referenceRect()};
    return layoutChild(layoutOf(*parent), go);
}

Rect boundsOf(const UiFrame& f) {
    Vec2 corners[4] = {f.rect.min(), {f.rect.x + f.rect.w, f.rect.y}, f.rect.max(), {f.rect.x, f.rect.y + f.rect.h}};
    // The limits start inverted so that the first corner replaces them.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec2 p : corners) {
        Vec3 q = f.toCanvas.apply(Vec3{p});
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace xh
