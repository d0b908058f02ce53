/*
 * Closing sets the time scale to 1, whatever it was before show() zeroed it.
 */
#include "Scripts/UI_Help.h"

#include "Scripts/App.h"

namespace xh {

void UI_Help::show() {
    gameObject().setActive(true);
    world().time().setTimeScale(0);
}

void UI_Help::btnClose() {
    gameObject().setActive(false);
    world().time().setTimeScale(1);
    App::first_help(1);
}

}  // namespace xh
