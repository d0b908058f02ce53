/*
 * Creates the battle object under the canvas and returns its new UI_Game.
 */
#include "scene/BattleScene.h"

#include "Scripts/UI_Game.h"

namespace xh {

UI_Game* buildBattleScene(World& world, GameObject* canvas, Handlers&) {
    GameObject* battle = world.createObject("ui_game", canvas);
    return battle->addComponent<UI_Game>();
}

}  // namespace xh
