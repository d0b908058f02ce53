/*
 * Toggles its own object; opening or closing changes no battle state here.
 */
#include "Scripts/UI_Relive.h"

namespace xh {

void UI_Relive::show() { gameObject().setActive(true); }
void UI_Relive::btnClose() { gameObject().setActive(false); }

}  // namespace xh
