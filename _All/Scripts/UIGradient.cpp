/*
 * Copies two colours into the object's Text, its Image, or both.
 */
#include "_All/Scripts/UIGradient.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace xh {

void UIGradient::apply() {
    if (Text* t = getComponent<Text>()) {
        t->gradient = true;
        t->color = top;
        t->gradientBottom = bottom;
    }
    // An image with a custom shape keeps its shape and colours.
    if (Image* i = getComponent<Image>(); i && i->shape != ImageShape::Custom) {
        i->shape = ImageShape::VerticalGradient;
        i->color = top;
        i->color2 = bottom;
    }
}

}  // namespace xh
