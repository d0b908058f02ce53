// Base of everything drawn or clicked on a canvas. A widget lays out in its object's UiRect
// (added on first use of rect()); several widgets on one object share it and draw in the
// order they were added.
#pragma once
#include "platform/core/Component.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiRect.h"

namespace xh {

class Widget : public Component {
public:
    // Whether the pointer stops here: a hit on this widget goes to the nearest Button on this
    // object or above it, and nothing drawn below it sees the pointer.
    bool raycastTarget = true;

    // The object's layout, created on first use.
    UiRect& rect();

    // `local` is the object's rect in its own space, which is also the space of `out`.
    virtual void draw(UiDrawList& out, const Rect& local);
};

}  // namespace xh
