/*
 * Opens and closes the screen by switching its game object's active state.
 */
#include "Scripts/UI_DaDian.h"

namespace xh {

void UI_DaDian::show() { gameObject().setActive(true); }
void UI_DaDian::btnClose() { gameObject().setActive(false); }

}  // namespace xh
