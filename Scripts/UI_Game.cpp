#include "Scripts/UI_Game.h"

#include "Scripts/App.h"

namespace xh {

void UI_Game::show() { gameObject().setActive(true); }
void UI_Game::btnClose() { gameObject().setActive(false); }
void UI_Game::cleanGame() {}
void UI_Game::gameRelive(bool is_success) {
    if (!is_success)
        if (App* app = App::Instance()) app->resultGame(App::Result_type::Lose);
}

}  // namespace xh
