// Templates of the combat layer: projectiles, skill effects, floating labels, the pickup, and
// the hero's collection range. Collision layers shared by the battle's colliders.
#pragma once
#include <cstdint>

#include "platform/core/Prefab.h"
#include "platform/core/World.h"

namespace xh {

class UI_Game;

namespace layers {
// Collision categories of the battle (bits); masks say who may touch whom.
constexpr uint16_t kWall = 1 << 1;          // boundary walls "side"
constexpr uint16_t kHeroBody = 1 << 2;      // hero's solid body "game_role"
constexpr uint16_t kHeroTrigger = 1 << 3;   // hero's hit trigger "role_body"
constexpr uint16_t kEnemyBody = 1 << 4;     // enemy solid capsule (root, "game_enemy")
constexpr uint16_t kEnemyHitBox = 1 << 5;   // enemy hit box "enemy_body"
constexpr uint16_t kHeroShot = 1 << 6;      // hero projectiles "bullet"
constexpr uint16_t kEnemyShot = 1 << 7;     // enemy projectiles "bullet"
constexpr uint16_t kHeroEffect = 1 << 8;    // bomb, slowing zone
constexpr uint16_t kPickup = 1 << 9;        // items
constexpr uint16_t kPickupRange = 1 << 10;  // the hero's collection range
}  // namespace layers

// Sets the combat templates on the battle controller: sp_bullet_bdl/2/3, efx_daozhen, efx_bomb,
// efx_luolei, efx_suo, sp_item, and the floating labels (sp_num) on num_layer when it is set.
// The effects' rigs (fx_*.json) come from the world's BattleRigs.
void buildCombatPrefabs(World& world, UI_Game& game);
// Enemy projectile templates: the aimed shot / ring / rain shot and the radial shot of pattern 2.
// boss_pattern is a boss's boss_index: 0 the ring's orb, 1 and 2 the rain (all kind 110, one
// hit as they pass); any other value (an ordinary shooter, e.g. -1) the aimed shot (kind 102).
Prefab enemyBulletPrefab(int boss_pattern);
Prefab enemyRadialBulletPrefab();
// The collection range that follows the hero (a PointLayer object with a RoleGetWide trigger).
// Call after the hero exists: the range is made a sibling of the hero.
void buildPickupRange(World& world, UI_Game& game);

}  // namespace xh
