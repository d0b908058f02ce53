#include "Scripts/UI_Game.h"

namespace xh {

void UI_Game::show() { gameObject().setActive(true); }
void UI_Game::btnClose() { gameObject().setActive(false); }

}  // namespace xh
