/*
 * Starts a practice battle by hiding the room, setting App::game_battle_index and calling
 * startGame. The plain battle, 100, starts at once; the advanced one, 101, starts only from the
 * video's callback.
 */
#include "Scripts/screens/UI_Lian.h"

#include "Scripts/core/App.h"
#include "Scripts/screens/UI_Video.h"

namespace xh {

namespace {
// UI_End treats numbers from 100 up as practice: it keeps best figures for them and leaves story
// progress alone.
void startPractice(UI_Lian& room, int32_t battle) {
    room.gameObject().setActive(false);
    App::game_battle_index = battle;
    if (App* app = App::Instance()) app->startGame();
}
}  // namespace

void UI_Lian::show() {
    gameObject().setActive(true);
}

void UI_Lian::btnPress(int index) {
    if (index == 0) {
        startPractice(*this, 100);
    } else if (index == 1) {
        App* app = App::Instance();
        if (!app) return;
        Ref<UI_Lian> self = this;
        app->ui_video->show(103, [self] {
            if (self) startPractice(*self, 101);
        });
    }
}

void UI_Lian::btnClose() {
    gameObject().setActive(false);
}

}  // namespace xh
