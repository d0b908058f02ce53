/*
 * Opens and closes by toggling its object; no attribute changes here.
 */
#include "Scripts/UI_ValueUp.h"

namespace xh {

void UI_ValueUp::show() { gameObject().setActive(true); }
void UI_ValueUp::btnClose() { gameObject().setActive(false); }

}  // namespace xh
