/*
 * Toggles the panel's object; neither call touches the trip's counter.
 */
#include "Scripts/UI_XiaShan.h"

namespace xh {

void UI_XiaShan::show() { gameObject().setActive(true); }
void UI_XiaShan::btnClose() { gameObject().setActive(false); }

}  // namespace xh
