/*
 * Agreement is recorded before callInitGameSDK runs; an index other than 1 or 0 does nothing.
 */
#include "Scripts/screens/Logo.h"

#include "Scripts/core/App.h"

namespace xh {

void Logo::btnPress(int index) {
    if (index == 1) {
        App::has_agree(1);
        gameObject().setActive(false);
        App::callInitGameSDK();
    } else if (index == 0) {
        quitApplication();
    }
}

}  // namespace xh
