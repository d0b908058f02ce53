/*
 * Fills in a notice, lifts it one unit over half a second and destroys its object when the tween
 * completes.
 */
#include "Scripts/SpStr.h"

#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

namespace xh {

void SpStr::init(const std::string& t_str, int32_t index) {
    if (Text* t = txt_num.get()) {
        t->text = t_str;
        if (index == 0) t->color = Color::rgba(255, 255, 255, 255);
        if (index == 1) t->color = Color::rgba(255, 255, 0, 255);
    }
    // The callback may come after the notice is gone, so it holds a reference it can test instead
    // of a bare this.
    Ref<SpStr> self(this);
    moveY(Ref<GameObject>(&gameObject()), transform().position().y + 1, 0.5f).onComplete([self] {
        if (self) self->moveOver();
    });
}

void SpStr::moveOver() {
    world().destroy(&gameObject());
}

}  // namespace xh
