// Templates of the battle's actors: the six enemies (two per level), the three bosses, the
// charger's direction marker, and the one-shot spawn, death and hit effects.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "Scripts/battle/Efx.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/UI_Game.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Image.h"
#include "scene/battle/BattleRigs.h"
#include "scene/battle/BattleSceneParts.h"
#include "scene/battle/CombatArt.h"
#include "scene/battle/CombatPrefabs.h"

namespace xh::battle {

namespace {

// How one enemy kind looks and is shaped. Sizes are before the template's scale.
struct EnemyLook {
    const char* name;
    const char* rig;
    EnemyType type;
    int boss_index;
    float scale;   // bosses stand three times as large
    float radius;  // solid body, a circle around (0, radius)
    Vec2 hit_box;  // the hit box, standing on the feet
    float bar_y;   // life bar height
    float mass;
};

constexpr EnemyLook kEnemies[] = {
    // Level 0: the academy's training figures.
    {"试炼木偶", "enemy_puppet", EnemyType::Enemy0, 0, 1, 0.3f, {0.6f, 0.9f}, 1.15f, 1},
    {"试炼铜人", "enemy_bronze", EnemyType::Enemy3, 0, 1, 0.36f, {0.75f, 1.15f}, 1.4f, 2},
    // Level 1: the valley's beasts.
    {"幽冥狼", "enemy_wolf", EnemyType::Enemy1, 0, 1, 0.34f, {1.0f, 0.7f}, 1.05f, 1},
    {"毒刺蛛", "enemy_spider", EnemyType::Enemy2, 0, 1, 0.36f, {0.9f, 0.7f}, 0.95f, 1},
    // Level 2: the hall's guards.
    {"玄冥影卫", "enemy_shade", EnemyType::Enemy4, 0, 1, 0.3f, {0.65f, 1.0f}, 1.25f, 1},
    {"玄冥力士", "enemy_brute", EnemyType::Enemy1, 0, 1, 0.38f, {0.8f, 1.25f}, 1.45f, 2},
};

constexpr EnemyLook kBosses[] = {
    {"守关石傀", "boss_golem", EnemyType::Boss, 0, 3, 0.34f, {0.8f, 1.1f}, 1.3f, 20},
    {"万年赤焰狮", "boss_lion", EnemyType::Boss, 1, 3, 0.34f, {1.0f, 0.8f}, 1.1f, 20},
    {"玄冥老人", "boss_elder", EnemyType::Boss, 2, 3, 0.3f, {0.7f, 1.2f}, 1.4f, 20},
};

Prefab enemyTemplate(const EnemyLook& look, std::shared_ptr<const Rig> rig, Prefab bullet, Prefab bullet2) {
    Prefab p;
    p.name = look.name;
    p.build = [look, rig, bullet, bullet2](World& w) {
        GameObject* root = w.createObject(look.name);
        root->setTag("game_enemy");
        root->transform().setLocalScale({look.scale, look.scale, 1});
        auto* rb = root->addComponent<Rigidbody2D>();
        rb->setMass(look.mass);
        rb->setLinearDamping(6);  // what the crowd pushes into it dies away
        // A capsule as wide as it is tall is one circle: the cheapest crowd member there is.
        auto* body = root->addComponent<CapsuleCollider2D>(Vec2{look.radius * 2, look.radius * 2});
        body->setOffset({0, look.radius});
        body->setLayer(layers::kEnemyBody, layers::kEnemyBody | layers::kHeroBody | layers::kWall);
        auto* enemy = root->addComponent<EnemyGame>();
        enemy->enemy_index = look.type;
        enemy->boss_index = look.boss_index;
        enemy->en_bullet = bullet;
        enemy->en_bullet2 = bullet2;

        GameObject* hit = w.createObject("en_body", root);
        hit->setTag("enemy_body");
        auto* box = hit->addComponent<BoxCollider2D>(look.hit_box);
        box->setTrigger(true);
        box->setOffset({0, look.hit_box.y / 2});
        // Only a charger's dash hurts by its hit box passing through the hero.
        uint16_t mask = layers::kHeroShot | layers::kHeroEffect;
        if (const EnemyKind* k = enemyKind(look.type); k && k->dashes) mask |= layers::kHeroBody;
        box->setLayer(layers::kEnemyHitBox, mask);
        enemy->en_body = hit;

        GameObject* art = w.createObject("sp_efx", root);
        auto* anim = art->addComponent<SkeletonAnimation>();
        anim->setRig(rig);
        anim->sortingLayer = kActor;
        enemy->sp_efx = anim;

        GameObject* bar = w.createObject("en_canvas", root);
        bar->transform().setLocalPosition({0, look.bar_y, 0});
        auto* fill = bar->addComponent<Image>();
        Ref<Image> fillRef = fill;
        Ref<SkeletonAnimation> drawnBody = anim;
        auto* barArt = bar->addComponent<ShapeArt>();
        barArt->sortingLayer = kLifeBar;
        // The bar rides on the body's drawn pose rather than keeping a pose of its own: half the
        // poses to record each step in a crowd.
        barArt->interpolate = false;
        barArt->paint = [fillRef, drawnBody](DrawList& out, const ShapeArt& self, float) {
            const float f = fillRef ? std::clamp(fillRef->fillAmount, 0.0f, 1.0f) : 1;
            // Shown once the enemy is hurt: a crowd at full life is not a carpet of bars.
            if (f >= 1) return;
            Vec2 shift{};
            if (const SkeletonAnimation* b = drawnBody.get(); b && b->transform().hasPreviousPose()) {
                const Vec3 now = b->transform().position(), before = b->transform().previousPosition();
                const float alpha = std::clamp(self.world().time().interpolation(), 0.0f, 1.0f);
                if ((now - before).length() <= 3.0f) shift = (before - now).xy() * (1 - alpha);
            }
            out.rect(shift, {0.84f, 0.13f}, Color::hex(0x1B1A24D0));
            if (f > 0) out.rect(shift + Vec2{-0.4f + 0.4f * f, 0}, {0.8f * f, 0.08f}, Color::hex(0xE0473AFF));
        };
        enemy->en_canvas = bar;
        enemy->img_hp = fill;
        return root;
    };
    return p;
}

// The charger's warning: a red lane along its coming dash (the marker's +y).
Prefab towardTemplate() {
    Prefab p;
    p.name = "enemy_toward";
    p.build = [](World& w) {
        GameObject* go = w.createObject("enemy_toward");
        go->setTag("toward");
        auto* art = go->addComponent<ShapeArt>();
        art->sortingLayer = sorting::kGroundEffect;
        art->interpolate = false;
        art->paint = [](DrawList& out, const ShapeArt&, float t) {
            const float pulse = 0.5f + 0.5f * std::sin(t * 12);
            const auto a = static_cast<uint8_t>(50 + 50 * pulse);
            out.quad({-0.22f, 0.2f}, {0.22f, 0.2f}, {0.22f, 9.5f}, {-0.22f, 9.5f}, Color::rgba(230, 50, 40, a / 3));
            out.triangle({-0.45f, 9.5f}, {0.45f, 9.5f}, {0, 10.2f}, Color::rgba(230, 50, 40, a));
            for (int i = 1; i < 9; ++i) {
                const float y = static_cast<float>(i) * 1.05f;
                out.triangle({-0.18f, y}, {0.18f, y}, {0, y + 0.28f}, Color::rgba(255, 120, 90, a));
            }
        };
        return go;
    };
    return p;
}

Prefab effectTemplate(const std::string& name, const std::string& clip, std::shared_ptr<const Rig> rig, int layer) {
    Prefab p;
    p.name = name;
    p.build = [name, clip, rig, layer](World& w) {
        GameObject* go = w.createObject(name);
        go->setTag("efx");
        auto* anim = go->addComponent<SkeletonAnimation>();
        anim->setRig(rig);
        anim->sortingLayer = layer;
        auto* fx = go->addComponent<Efx>();
        fx->sp_efx = anim;
        fx->str_efx = clip;
        return go;
    };
    return p;
}

}  // namespace

// What enemies and bosses play: idle, walk and attack.
const std::initializer_list<std::string_view> kActorClips = {"dj", "xz", "gj"};

void buildActorTemplates(World& w, UI_Game& game) {
    BattleRigs& rigs = BattleRigs::of(w);
    static_assert(std::size(kEnemies) == std::tuple_size_v<decltype(game.sp_enemy)>, "a look for every kind");
    static_assert(std::size(kBosses) == std::tuple_size_v<decltype(game.sp_boss)>, "a look for every boss");
    for (size_t i = 0; i < std::size(kEnemies); ++i) {
        const EnemyLook& look = kEnemies[i];
        // A shooter's aimed shot is the combat layer's plain enemy shot (no boss pattern).
        const EnemyKind* kind = enemyKind(look.type);
        Prefab shot = kind && kind->shoots ? enemyBulletPrefab(-1) : Prefab{};
        game.sp_enemy[i] = enemyTemplate(look, rigs.get(look.rig, kActorClips), shot, {});
    }
    for (size_t i = 0; i < std::size(kBosses); ++i) {
        const EnemyLook& look = kBosses[i];
        Prefab radial = look.boss_index == 2 ? enemyRadialBulletPrefab() : Prefab{};
        game.sp_boss[i] =
            enemyTemplate(look, rigs.get(look.rig, kActorClips), enemyBulletPrefab(look.boss_index), radial);
    }
    game.enemy_toward = towardTemplate();
    // An effect waits for the end of its clip, so a rig without it would never finish.
    game.efx_born = effectTemplate("efx_born", "efx_born", rigs.get("efx_born", {"efx_born"}), sorting::kGroundEffect);
    game.efx_dead = effectTemplate("efx_dead", "efx_dead", rigs.get("efx_dead", {"efx_dead"}), kBurst);
    game.role_hit = effectTemplate("role_hit", "efx_hit", rigs.get("role_hit", {"efx_hit"}), kBurst);
}

}  // namespace xh::battle
