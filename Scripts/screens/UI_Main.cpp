/*
 * Runs the hub. Opening it resets the day, sets time running and redraws the coins, the sound
 * switch and the sign-in marker, then sees to the music and the first-time help. Screens that end
 * a battle come back through show and may follow with btnMain to go straight on to another screen.
 * Purchases elsewhere call dealMoney so that the coin figure follows the stored total.
 */
#include "Scripts/screens/UI_Main.h"

#include "Scripts/core/App.h"
#include "Scripts/screens/SoundSwitch.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_Equip.h"
#include "Scripts/screens/UI_Help.h"
#include "Scripts/screens/UI_Lian.h"
#include "Scripts/screens/UI_Role.h"
#include "Scripts/screens/UI_Skill.h"
#include "Scripts/screens/UI_TS.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "Scripts/screens/UI_XiaShan.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Text.h"

namespace xh {

void UI_Main::show(bool is_sound) {
    App* app = App::Instance();
    if (app) app->resetDay();
    // UI_End stops time with a scale of 0, so the way back to the hub sets it to 1 again. This
    // comes before the help opens below, because the help pauses the game while it is up.
    world().time().setTimeScale(1);
    gameObject().setActive(true);
    dealMoney();
    dealSet();
    // The marker is refreshed whenever the hub opens, so it reflects the day's reset.
    dealNewPoint();
    if (is_sound && app) {
        app->as_battle->stop();
        if (App::is_sound() == 1) app->as_main->play();
    }
    if (app) {
        app->ui_help->gameObject().setActive(false);
        if (App::first_help() == 0) app->ui_help->show();
    }
}

void UI_Main::dealMoney() {
    txt_money->text = std::to_string(App::total_money());
}

void UI_Main::dealSet() {
    SoundSwitch::show(btn_set_on, btn_set_off);
}

void UI_Main::btnSet(int index) {
    SoundSwitch::set(index);
    dealSet();
}

void UI_Main::dealNewPoint() {
    img_sign_new->setActive(false);
    // The marker leads to the sign-in screen; without one there is nothing to claim, so it
    // stays hidden whatever the sign-in keys say.
    if (!sign_in_screen) return;
    // Either kind of sign-in can light the marker: it must be unclaimed today and its count still
    // below SIGN_MAX.
    bool normal = App::has_sign_normal() == 0 && App::sign_normal_count() < App::SIGN_MAX;
    bool video = App::has_sign_video() == 0 && App::sign_video_count() < App::SIGN_MAX;
    if (normal || video) img_sign_new->setActive(true);
}

// An index without a case, such as 5 or 11, does nothing.
void UI_Main::btnMain(int index) {
    App* app = App::Instance();
    if (!app) return;
    switch (index) {
        case 0:
            app->ui_value_up->show();
            break;
        case 1:
            app->ui_lian->show();
            break;
        case 2:
            app->ui_equip->show();
            break;
        case 3:
            app->ui_role->show();
            break;
        case 4:
            // Value 6 is the speed: at 40 the player gets the notice, at 41 the skills screen
            // opens.
            if (App::getBaseValue(6) > 40) {
                app->ui_skill->show();
            } else {
                app->ui_ts->show("速度不足，无法进入。请在<color=#FFFF00FF>装备</color>提升速度。");
            }
            break;
        case 10:
            app->ui_dadian->show();
            break;
        case 12:
            app->ui_xiashan->show();
            break;
        default:
            break;
    }
}

}  // namespace xh
