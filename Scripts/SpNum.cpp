/*
 * Shows a number that floats up and then removes itself. init() sets text and colour by type and
 * starts the tween, whose completion calls moveOver() to destroy the object.
 */
#include "Scripts/SpNum.h"

#include <string>

#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

namespace xh {

void SpNum::init(int32_t t_num, int32_t type) {
    if (Text* t = txt_num.get()) {
        std::string n = std::to_string(t_num);
        switch (type) {
            case 0:
                t->text = n;
                t->color = Color::rgba(255, 255, 255, 255);
                break;
            case 1:
                t->text = "+" + n;
                t->color = Color::rgba(255, 255, 0, 255);
                break;
            case 10:
                t->text = "+" + n;
                t->color = Color::rgba(0, 255, 0, 255);
                break;
            case 11:
                t->text = n;
                break;
            default:
                break;
        }
    }
    // The object may be gone before the half second is over, so the callback holds a Ref and tests
    // it instead of using a bare this.
    Ref<SpNum> self(this);
    moveY(Ref<GameObject>(&gameObject()), transform().position().y + 1, 0.5f).onComplete([self] {
        if (self) self->moveOver();
    });
}

void SpNum::moveOver() {
    world().destroy(&gameObject());
}

}  // namespace xh
