/*
 * Closes the tutorial, then stores first_game as 1.
 */
#include "Scripts/screens/UI_Teach.h"

#include "Scripts/core/App.h"

namespace xh {

void UI_Teach::btnClose() {
    closePanel();
    App::first_game(1);
}

}  // namespace xh
