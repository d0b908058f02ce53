// Pieces of the battle scene, built by BattleScene.cpp: the maps with their bounds, and the
// templates of the enemies, bosses and one-shot effects.
#pragma once
#include "platform/core/World.h"
#include "platform/render/Renderer.h"

namespace xh {

class UI_Game;

namespace battle {

// Drawing order of the battlefield (the combat templates add theirs in CombatArt.h).
constexpr int kGround = 0;       // the map floor
constexpr int kDressing = 1;     // floor decoration
constexpr int kActor = 10;       // enemies and bosses, ordered by height on screen
constexpr int kBurst = 21;       // deaths and the hero's hit
constexpr int kLifeBar = 30;     // enemies' life bars
constexpr int kAtmosphere = 35;  // drifting motes over the later maps
constexpr int kHero = 36;        // the hero, over every enemy, spark and bar, so a crowd never hides it

// Spawn area (the three corner markers) and the half sizes of the maps; every map holds the
// spawn area and the top row of the bosses' rain (y = 12).
constexpr float kSpawnHalfWidth = 17, kSpawnHalfHeight = 11.5f;
constexpr Vec2 kMapHalfSize[3] = {{20, 14}, {22, 14.5f}, {24, 15}};
// How far past a map's top edge the camera may go: the height of the battle screen's top bar
// (life and soul bars, timer) in world units, at 7 units of half view over 720 pixels.
constexpr float kHudBand = 1.8f;
// What is drawn in that band on each map.
constexpr Color kMapBorder[3] = {Color::hex(0x6E5E3EFF), Color::hex(0x2F4A27FF), Color::hex(0x0E0B14FF)};

// game_map[0..2] and sp_map under the battle root, each map with its confining polygon and
// the solid fence that keeps everything inside it.
void buildMaps(World& world, GameObject* root, UI_Game& game);
// sp_enemy, sp_boss, enemy_toward, efx_born, efx_dead and role_hit.
void buildActorTemplates(World& world, UI_Game& game);

}  // namespace battle
}  // namespace xh
