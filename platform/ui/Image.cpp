// Image shapes; fills are half-plane clips of the whole shape, so gradients and custom
// drawings are cut rather than squeezed.
#include "platform/ui/Image.h"

#include <cmath>

namespace xh {

void Image::drawShape(UiDrawList& out, const Rect& r) {
    switch (shape) {
        case ImageShape::Rect:
            out.rect(r, color);
            break;
        case ImageShape::RoundedRect:
            out.roundedRect(r, cornerRadius, color);
            break;
        case ImageShape::Circle:
            out.ellipse(r, color);
            break;
        case ImageShape::VerticalGradient:
            out.gradient(r, color, color2, true);
            break;
        case ImageShape::HorizontalGradient:
            out.gradient(r, color, color2, false);
            break;
        case ImageShape::Custom: {
            if (!custom) break;
            Tint saved = out.tint();
            out.setTint(saved * Tint::of(color));
            custom(out, r);
            out.setTint(saved);
            break;
        }
    }
}

void Image::draw(UiDrawList& out, const Rect& r) {
    if (fillAmount >= 1) return drawShape(out, r);
    if (fillAmount <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
        out.clipHalfPlane({r.x + r.w * fillAmount, 0}, {-1, 0});
        drawShape(out, r);
        out.clearClip();
        return;
    }
    // Radial: clockwise from straight up. Each half is convex, so it is an intersection of
    // two half-planes through the centre.
    Vec2 c = r.center();
    float sweep = fillAmount * 2 * 3.14159265358979323846f;
    Vec2 edge{-std::cos(sweep), std::sin(sweep)};  // normal of the sweep's end, facing back into it
    if (fillAmount <= 0.5f) {
        out.clipHalfPlane(c, {1, 0});
        out.clipHalfPlane(c, edge);
        drawShape(out, r);
    } else {
        out.clipHalfPlane(c, {1, 0});
        drawShape(out, r);
        out.clearClip();
        out.clipHalfPlane(c, {-1, 0});
        out.clipHalfPlane(c, edge);
        drawShape(out, r);
    }
    out.clearClip();
}

}  // namespace xh
