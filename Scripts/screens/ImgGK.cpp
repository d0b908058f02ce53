/*
 * The completion mark is refreshed only by init, while a press stores gk_index before startGame
 * runs.
 */
#include "Scripts/screens/ImgGK.h"

#include "Scripts/core/App.h"

namespace xh {

void ImgGK::init() {
    img_complete->setActive(false);
    if (App::getGkComplete(gk_index) == 1) img_complete->setActive(true);
}

void ImgGK::btnGK() {
    App::game_battle_index = gk_index;
    if (App* app = App::Instance()) app->startGame();
}

}  // namespace xh
