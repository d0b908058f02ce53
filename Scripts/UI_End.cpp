#include "Scripts/UI_End.h"

namespace xh {

void UI_End::show() { gameObject().setActive(true); }
void UI_End::btnClose() { gameObject().setActive(false); }

}  // namespace xh
