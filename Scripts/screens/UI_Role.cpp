/*
 * Fills the status sheet from App's base values each time it opens, so a raise made elsewhere
 * appears at the next opening.
 */
#include "Scripts/screens/UI_Role.h"

#include "Scripts/core/App.h"
#include "platform/ui/Text.h"

namespace xh {

void UI_Role::show() {
    gameObject().setActive(true);
    // Each caption is paired with a base value's index, and its position picks the text it fills.
    static const std::array<std::pair<const char*, int>, 6> lines = {{
        {"攻击力: ", 2},
        {"防御力: ", 3},
        {"闪避: ", 4},
        {"暴击: ", 5},
        {"速度: ", 6},
        {"魂力恢复: ", 7},
    }};
    for (size_t i = 0; i < lines.size(); ++i)
        txt_value[i]->text = lines[i].first + std::to_string(App::getBaseValue(lines[i].second));
    txt_hp->text = std::to_string(App::getBaseValue(0));
    txt_mp->text = std::to_string(App::getBaseValue(1));
}

void UI_Role::btnClose() {
    gameObject().setActive(false);
}

}  // namespace xh
