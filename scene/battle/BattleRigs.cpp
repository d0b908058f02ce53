/*
 * Finds a World's rig store, adding it when absent.
 */
#include "scene/battle/BattleRigs.h"

#include "platform/core/World.h"

namespace xh {

BattleRigs& BattleRigs::of(World& world) {
    if (auto* r = world.system<BattleRigs>()) return *r;
    // The world takes ownership; callers hold a borrowed reference.
    return *world.addSystem(std::make_unique<BattleRigs>());
}

}  // namespace xh
