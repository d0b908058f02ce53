// App's side that knows the screens: start-up, the wiring of the registry, the battle's entry
// and exit, and the few moves between screens that the core and the battle ask for. It sits
// above every other folder, so nothing below the screens includes a screen's header.
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/screens/Logo.h"
#include "Scripts/screens/UI_Change.h"
#include "Scripts/screens/UI_Cover.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Equip.h"
#include "Scripts/screens/UI_Help.h"
#include "Scripts/screens/UI_Lian.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_Pause.h"
#include "Scripts/screens/UI_Relive.h"
#include "Scripts/screens/UI_Role.h"
#include "Scripts/screens/UI_Settings.h"
#include "Scripts/screens/UI_Skill.h"
#include "Scripts/screens/UI_TS.h"
#include "Scripts/screens/UI_Teach.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "Scripts/screens/UI_Video.h"
#include "Scripts/screens/UI_XiaShan.h"
#include "platform/core/Wiring.h"

namespace xh {
void App::init() {
    // Every layer starts hidden; then the title, and over it the agreement on a first run.
    for (const auto& [name, screen] : screens()) screen->setActive(false);
    ui_cover->show();
    if (has_agree() == 0) {
        ui_logo->gameObject().setActive(true);
        return;
    }
    callInitGameSDK();
}

void App::checkWiring(Wiring& w) const {
#define XH_REQUIRE_SCREEN(T, field) w.require(#field, field);
    XH_APP_SCREENS(XH_REQUIRE_SCREEN)
#undef XH_REQUIRE_SCREEN
    w.require("ui_load", ui_load);
    w.require("as_main", as_main);
    w.require("as_battle", as_battle);
    w.require("as_get_money", as_get_money);
    w.require("as_atk", as_atk);
    w.require("cv_camera", cv_camera);
}

std::vector<std::pair<std::string, GameObject*>> App::screens() const {
    std::vector<std::pair<std::string, GameObject*>> out;
#define XH_LIST_SCREEN(T, field) out.emplace_back(#field, field ? &field->gameObject() : nullptr);
    XH_APP_SCREENS(XH_LIST_SCREEN)
#undef XH_LIST_SCREEN
    out.emplace_back("ui_load", ui_load.get());
    return out;
}

void App::startGame() {
    // A battle is entered from the hall; a driver that starts one from the title (a script)
    // takes the title down too, so a window shows the battle rather than the title over it.
    ui_cover->gameObject().setActive(false);
    ui_main->gameObject().setActive(false);
    ui_dadian->gameObject().setActive(false);
    ui_game->show();
}

void App::resultGame(Result_type index) {
    game_result = index;
    ui_end->show();
}

void App::showNotice(const std::string& text) {
    if (ui_ts) ui_ts->show(text);
}

void App::showBattleGuide() {
    ui_teach->gameObject().setActive(false);
    if (first_game() == 0) ui_teach->show();
}

void App::showRelive() {
    ui_relive->show();
}

void App::showPause() {
    ui_pause->show();
}

}  // namespace xh
