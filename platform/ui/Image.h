// A filled shape: plain, rounded, round, a two-colour gradient, or drawn by a callback
// (icons, portraits). fillAmount cuts it for bars (from the left) or timers (clockwise
// from twelve o'clock).
#pragma once
#include <functional>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/ui/Widget.h"

namespace xh {

enum class ImageShape { Rect, RoundedRect, Circle, VerticalGradient, HorizontalGradient, Custom };
enum class FillMethod { Horizontal, Radial };

class Image : public Widget {
public:
    Color color;                          // the shape's colour; multiplies Custom drawing
    Color color2 = Color::rgba(0, 0, 0);  // gradient end: bottom (vertical) or right
    ImageShape shape = ImageShape::Rect;
    float cornerRadius = 12;                        // RoundedRect, canvas units
    std::function<void(UiDrawList&, Rect)> custom;  // Custom: draws in the rect, local space
    float fillAmount = 1;                           // 0..1
    FillMethod fillMethod = FillMethod::Horizontal;
    std::string sprite;  // the art's name in the original layout; drawing is procedural

    void draw(UiDrawList& out, const Rect& local) override;

private:
    void drawShape(UiDrawList& out, const Rect& local);
};

}  // namespace xh
