// The battle: the screen with its display, the world containers, maps, hero and templates.
#pragma once
#include "platform/core/World.h"

namespace xh {

class Handlers;
class UI_Game;

// Builds the battle screen under the canvas (and its world objects), registers its handlers.
UI_Game* buildBattleScene(World& world, GameObject* canvas, Handlers& handlers);

}  // namespace xh
