#include "Scripts/UI_Teach.h"

#include "Scripts/App.h"

namespace xh {

void UI_Teach::btnClose() {
    closePanel();
    App::first_game(1);
}

}  // namespace xh
