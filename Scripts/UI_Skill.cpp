/*
 * Opens and closes by toggling its object; nothing is learnt here.
 */
#include "Scripts/UI_Skill.h"

namespace xh {

void UI_Skill::show() { gameObject().setActive(true); }
void UI_Skill::btnClose() { gameObject().setActive(false); }

}  // namespace xh
