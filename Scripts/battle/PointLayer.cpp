/*
 * Copies the hero's position onto its own transform each fixed step, or waits while no UI_Game
 * exists.
 */
#include "Scripts/battle/PointLayer.h"

#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"

namespace xh {

void PointLayer::fixedUpdate() {
    UI_Game* game = UI_Game::Instance();
    if (!game) return;
    transform().setPosition(game->sp_role->transform().position());
}

}  // namespace xh
