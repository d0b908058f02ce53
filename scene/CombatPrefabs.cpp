// (Placeholder; the combat layer builds the real templates.)
#include "scene/CombatPrefabs.h"

#include "Scripts/UI_Game.h"

namespace xh {

void buildCombatPrefabs(World&, UI_Game&) {}
Prefab enemyBulletPrefab(int) { return {}; }
Prefab enemyRadialBulletPrefab() { return {}; }
void buildPickupRange(World&, UI_Game&) {}

}  // namespace xh
