/*
 * Prepares a profile and builds a windowless game over it, in the order that matters: profile keys
 * first, then the scene, then the launch, then the step past the title.
 */
#include "scene/ReturningPlayer.h"

#include <utility>

#include "Scripts/core/App.h"
#include "Scripts/screens/UI_Cover.h"

namespace xh {

void ReturningPlayer::writeProfile(PlayerPrefs& prefs) const {
    prefs.setInt("has_agree", 1);
    prefs.setInt("first_game", 1);
    prefs.setInt("first_help", helpSeen ? 1 : 0);
}

// Only hides the cover's object, so nothing else that leaving the title might do happens here.
void ReturningPlayer::enter(App& app) const {
    if (pastTitle && app.ui_cover) app.ui_cover->gameObject().setActive(false);
}

HeadlessGame::HeadlessGame(Options o)
    : options(std::move(o)), prefs(PlayerPrefs::open(":memory:")), world(options.seed) {}

Game& HeadlessGame::build() {
    if (options.player) options.player->writeProfile(*prefs);
    GameOptions go;
    go.dataDir = options.dataDir;
    go.assetDir = options.assetDir;
    go.headless = true;
    game = std::make_unique<Game>(world, *prefs, host, go);
    return *game;
}

// Needs build() first, since game is null until then.
void HeadlessGame::launch() {
    game->launch();
    if (App* app = App::Instance(); app && options.player) options.player->enter(*app);
}

Game& HeadlessGame::start() {
    build();
    launch();
    return *game;
}

}  // namespace xh
