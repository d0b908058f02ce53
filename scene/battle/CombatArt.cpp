#include "scene/battle/CombatArt.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace xh {

void ShapeArt::draw(DrawList& out) {
    if (paint) paint(out, *this, static_cast<float>(world().time().time()));
}

void WorldLabel::draw(DrawList& out) {
    if (!text_) text_ = getComponent<Text>();
    const Text* t = text_.get();
    if (!t || t->text.empty()) return;
    std::string s = t->visibleText();
    Color shadow = Color::rgba(20, 12, 8, t->color.a);
    float o = size * 0.08f;
    out.text(s, {o, -o}, size, shadow);
    out.text(s, {0, 0}, size, t->color);
}

}  // namespace xh
