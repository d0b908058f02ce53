#include "Scripts/UI_End.h"

#include "Scripts/AdsManager.h"
#include "Scripts/App.h"
#include "Scripts/UI_Change.h"
#include "Scripts/UI_DaDian.h"
#include "Scripts/UI_Game.h"
#include "Scripts/UI_Main.h"
#include "platform/ui/Text.h"

namespace xh {

void UI_End::show() {
    gameObject().setActive(true);
    world().time().setTimeScale(0);
    img_win->setActive(false);
    img_lose->setActive(false);
    btn_video->setActive(false);
    end_total = 0;
    txt_money->gameObject().setActive(false);
    if (App::game_result == App::Result_type::Win) {
        img_win->setActive(true);
        // The story only moves on once its level counts as complete, and a won story battle is
        // what completes it.
        if (App::game_battle_index < 100) App::setGkComplete(App::game_battle_index, 1);
    }
    if (App::game_result == App::Result_type::Lose) {
        img_lose->setActive(true);
        if (AdsManager* ads = AdsManager::Instance()) ads->showInser();
    }
    txt_money->gameObject().setActive(true);
    end_get_bs = 1;
    dealInfo();
    if (end_total > 0) btn_video->setActive(true);
}

void UI_End::dealInfo() {
    end_total = end_get_bs * App::game_get_money;
    txt_money->text = "+ " + std::to_string(end_total);
}

void UI_End::btnVideo() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardVideo(10);
}

void UI_End::videoSuccess() {
    // One multiplication per offer: a success reported again, or after the screen has gone,
    // must not multiply the reward a second time.
    if (!btn_video->activeInHierarchy()) return;
    btn_video->setActive(false);
    end_get_bs *= 5;
    dealInfo();
}

void UI_End::btnOK() {
    App* app = App::Instance();
    if (!app) return;
    Ref<UI_End> self = this;
    app->ui_change->Show([self] {
        App* a = App::Instance();
        if (!self || !a) return;
        a->AddMoney(self->end_total);
        self->gameObject().setActive(false);
        a->ui_game->cleanGame();
        a->ui_game->btnClose();
        a->ui_main->show(true);
        if (App::game_battle_index < 100) {
            a->ui_main->btnMain(10);
            // The master has his say about the battle once the disciple is back in the hall.
            a->ui_dadian->reportBattle(App::game_result == App::Result_type::Win ? 1 : 0);
        } else {
            a->ui_main->btnMain(1);
        }
    });
}

}  // namespace xh
