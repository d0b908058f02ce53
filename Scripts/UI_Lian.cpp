/*
 * Opens and closes by toggling its own object, leaving the time scale untouched.
 */
#include "Scripts/UI_Lian.h"

namespace xh {

void UI_Lian::show() { gameObject().setActive(true); }
void UI_Lian::btnClose() { gameObject().setActive(false); }

}  // namespace xh
