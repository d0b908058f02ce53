/*
 * Closing stores first_help as 1, so the hub stops opening the help.
 */
#include "Scripts/screens/UI_Help.h"

#include "Scripts/core/App.h"

namespace xh {

void UI_Help::btnClose() {
    closePanel();
    App::first_help(1);
}

}  // namespace xh
