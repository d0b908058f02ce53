// The interface canvas with every screen of the menu side, wired into App's registry.
#pragma once
#include "platform/core/World.h"

namespace xh {

class Handlers;

// Builds the canvas and its screens, sets App's screen fields and registers the handlers.
GameObject* buildMenuScene(World& world, Handlers& handlers);

}  // namespace xh
