/*
 * Both buttons close the panel first; leaving then cleans and closes the battle before the hub
 * shows, without adding the collected coins.
 */
#include "Scripts/screens/UI_Pause.h"

#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/screens/UI_Main.h"

namespace xh {

void UI_Pause::btnContinue() {
    closePanel();
}

void UI_Pause::btnExit() {
    closePanel();
    App* app = App::Instance();
    if (!app) return;
    app->ui_game->cleanGame();
    app->ui_game->btnClose();
    app->ui_main->show(true);
    if (App::game_battle_index < 200) app->ui_main->btnMain(10);
}

}  // namespace xh
