// Layout of one interface object inside its parent's rect: anchor, size and pivot. The
// position is the object's local transform position (so tweens of local x/y slide widgets),
// and its local scale and rotation turn about the pivot.
//   go->addComponent<UiRect>()->set(Anchor::TopRight, {-20, -20}, {120, 48});
// An object without a UiRect (a screen, a plain group) spans its parent like Stretch.
#pragma once
#include "platform/core/Component.h"
#include "platform/ui/UiGeometry.h"

namespace xh {

class GameObject;

class UiRect : public Component {
public:
    Anchor anchor = Anchor::Center;
    // Width and height; with Stretch, what is added to the parent's size ({0, 0} fills it,
    // {-40, -40} leaves a 20-unit margin all round).
    Vec2 size{100, 100};
    // The point of the rect the position places, (0, 0) lower-left .. (1, 1) upper-right.
    Vec2 pivot{0.5f, 0.5f};

    // Offset of the pivot from the anchor point, canvas units.
    Vec2 position() const;
    void setPosition(Vec2 p);
    UiRect& set(Anchor a, Vec2 position, Vec2 size);

    // Where this object is laid out now.
    UiFrame frame() const;
    // Its rect on the canvas (the bounding box when rotated).
    Rect canvasRect() const;
};

// The frame of an object from its parent's frame. Canvas roots take the reference rect.
UiFrame layoutChild(const UiFrame& parent, const GameObject& child);
// Walks up to the canvas (or the root) and lays out on the way down.
UiFrame layoutOf(const GameObject& go);
// Bounding box in the frame's target space.
Rect boundsOf(const UiFrame& f);

}  // namespace xh
