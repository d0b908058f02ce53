#include "Scripts/screens/UI_End.h"

#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/screens/AdsManager.h"
#include "Scripts/screens/UI_Change.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_Main.h"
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
    dealTally();
    if (end_total > 0) btn_video->setActive(true);
}

void UI_End::dealInfo() {
    end_total = end_get_bs * App::game_get_money;
    txt_money->text = "+ " + std::to_string(end_total);
}

void UI_End::dealTally() {
    UI_Game* game = UI_Game::Instance();
    if (!game) return;
    BattleTally& t = game->tally;
    t.end(game->coinsOnFloor());
    const bool practice = App::game_battle_index >= 100;
    const auto secs = static_cast<int32_t>(t.seconds);
    if (practice) {
        // Each best on its own: a long battle and a busy one need not be the same.
        if (secs > App::practice_best_seconds()) App::practice_best_seconds(secs);
        if (t.kills > App::practice_best_kills()) App::practice_best_kills(t.kills);
    }
    txt_tally[0]->text =
        "用时 " + UI_Game::TimeToString(static_cast<float>(secs)) + "\n击败 " + std::to_string(t.kills);
    txt_tally[1]->text = "造成伤害 " + std::to_string(t.damage_dealt) + "\n承受伤害 " + std::to_string(t.damage_taken);
    if (practice) {
        txt_tally[0]->text += "\n最佳用时 " + UI_Game::TimeToString(static_cast<float>(App::practice_best_seconds()));
        txt_tally[1]->text += "\n最多击败 " + std::to_string(App::practice_best_kills());
    }
    std::string coins = "拾取元宝 " + std::to_string(t.coins);
    // The coins still on the floor are lost with the battle; the player is told how many.
    if (App::game_result == App::Result_type::Lose)
        coins += "\n遗落元宝 " + std::to_string(t.coins_left) + "（已失去）";
    txt_tally[2]->text = coins;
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
