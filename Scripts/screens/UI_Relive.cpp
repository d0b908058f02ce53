#include "Scripts/screens/UI_Relive.h"

#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/screens/AdsManager.h"

namespace xh {

namespace {
UI_Game* battle() {
    App* app = App::Instance();
    return app ? app->ui_game.get() : nullptr;
}
}  // namespace

void UI_Relive::show() {
    gameObject().setActive(true);
    world().time().setTimeScale(0);
}

void UI_Relive::btnNo() {
    gameObject().setActive(false);
    if (UI_Game* g = battle()) g->gameRelive(false);
}

void UI_Relive::btnVideo() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardVideo(11);
}

void UI_Relive::videoSuccess() {
    // Only the open offer revives: a success reported again later must not bring the hero
    // back a second time in the battle, or revive one that was never offered it.
    if (!gameObject().activeInHierarchy()) return;
    gameObject().setActive(false);
    if (UI_Game* g = battle()) g->gameRelive(true);
}

}  // namespace xh
