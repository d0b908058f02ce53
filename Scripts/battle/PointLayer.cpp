#include "Scripts/PointLayer.h"

#include "Scripts/SpRole.h"
#include "Scripts/UI_Game.h"

namespace xh {

void PointLayer::fixedUpdate() {
    UI_Game* game = UI_Game::Instance();
    if (!game) return;
    transform().setPosition(game->sp_role->transform().position());
}

}  // namespace xh
