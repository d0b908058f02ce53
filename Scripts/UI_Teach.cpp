/*
 * Stops game time while open; closing sets the scale to 1, then calls App::first_game(1).
 */
#include "Scripts/UI_Teach.h"

#include "Scripts/App.h"

namespace xh {

void UI_Teach::show() {
    gameObject().setActive(true);
    world().time().setTimeScale(0);
}

void UI_Teach::btnClose() {
    gameObject().setActive(false);
    world().time().setTimeScale(1);
    App::first_game(1);
}

}  // namespace xh
