/*
 * Shows and hides the screen by switching its own object.
 */
#include "Scripts/UI_Pause.h"

namespace xh {

void UI_Pause::show() { gameObject().setActive(true); }
void UI_Pause::btnClose() { gameObject().setActive(false); }

}  // namespace xh
