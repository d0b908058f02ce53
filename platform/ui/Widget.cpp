/*
 * Finds or creates a widget's layout; the base draw paints nothing.
 */
#include "platform/ui/Widget.h"

#include "platform/core/GameObject.h"

namespace xh {

UiRect& Widget::rect() {
    if (auto* r = getComponent<UiRect>()) return *r;
    return *gameObject().addComponent<UiRect>();
}

void Widget::draw(UiDrawList&, const Rect&) {}

}  // namespace xh
