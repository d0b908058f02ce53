/*
 * Switches the screen's game object on and off, leaving the selection alone.
 */
#include "Scripts/UI_Equip.h"

namespace xh {

void UI_Equip::show() { gameObject().setActive(true); }
void UI_Equip::btnClose() { gameObject().setActive(false); }

}  // namespace xh
