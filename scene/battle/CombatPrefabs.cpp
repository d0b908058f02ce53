// The combat templates: the hero's shots, the skill effects, the enemies' shots, floating
// labels, the pickup and the hero's collection range.
//
// Projectile kinds by template:
//   hero volley 10 | aimed volley 12 | circle volley 11 | blade ring: blades 1, hub 5,
//   shards 0 / 3 / 4 / 13, afterimages 2 | shooter 102 | boss ring, boss rain and the radial
//   shot of pattern 2: 110, each hurting once as it passes through the hero. The lingering
//   kinds 105 and 112 hurt in every step of contact for as long as they rest on the hero: no
//   boss shot here stays where it lands, so none carries them.
#include "scene/battle/CombatPrefabs.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/battle/BulletGame.h"
#include "Scripts/battle/EfxBomb.h"
#include "Scripts/battle/EfxDaoZhen.h"
#include "Scripts/battle/EfxLuoLei.h"
#include "Scripts/battle/EfxSuo.h"
#include "Scripts/battle/PointLayer.h"
#include "Scripts/battle/RoleGetWide.h"
#include "Scripts/battle/SpArea.h"
#include "Scripts/battle/SpItem.h"
#include "Scripts/battle/SpNum.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Text.h"
#include "scene/battle/BattleRigs.h"
#include "scene/battle/CombatArt.h"

namespace xh {

namespace {

using namespace layers;

constexpr uint16_t kHeroShotMask = kEnemyHitBox | kWall;
constexpr uint16_t kEnemyShotMask = kHeroTrigger | kWall;

Color withAlpha(Color c, float a) {
    c.a = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * c.a));
    return c;
}

ShapeArt* art(GameObject* go, int layer, ShapeArt::Paint paint) {
    auto* a = go->addComponent<ShapeArt>();
    a->sortingLayer = layer;
    a->paint = std::move(paint);
    return a;
}

// A projectile object: tag "bullet", a body moved by its one push, a trigger that touches only
// what its side may hit (never other projectiles).
GameObject* shotObject(World& w, const char* name, int kind, float radius, float mass, bool hero) {
    GameObject* go = w.createObject(name);
    go->setTag("bullet");
    auto* rb = go->addComponent<Rigidbody2D>(BodyType::Dynamic);
    rb->setMass(mass);
    auto* c = go->addComponent<CircleCollider2D>(radius);
    c->setTrigger(true);
    if (hero)
        c->setLayer(kHeroShot, kHeroShotMask);
    else
        c->setLayer(kEnemyShot, kEnemyShotMask);
    auto* b = go->addComponent<BulletGame>();
    b->bullet_index = kind;
    b->bullet_us = hero;
    return go;
}

// Direction of flight for art that is not turned by its launcher.
float headingOf(const ShapeArt& self) {
    auto* rb = self.getComponent<Rigidbody2D>();
    Vec2 v = rb ? rb->velocity() : Vec2{};
    if (v.sqrLength() < 1e-6f) return 0;
    return std::atan2(-v.x, v.y) * kRadToDeg;
}

// ---- the hero's shots -----------------------------------------------------------------------

GameObject* buildVolleyShot(World& w) {
    GameObject* go = shotObject(w, "sp_bullet_bdl", 10, 0.16f, 1, true);
    art(go, sorting::kShot, [](DrawList& out, const ShapeArt&, float) {
        out.line({0, -0.75f}, {0, 0.12f}, 0.24f, Color::hex(0xFFC8504A));
        out.line({0, -0.6f}, {0, 0.14f}, 0.1f, Color::hex(0xFFF0C0E8));
        out.circle({0, 0.12f}, 0.22f, Color::hex(0xFFB84A78), 16);
        out.triangle({0, 0.42f}, {-0.13f, 0.06f}, {0.13f, 0.06f}, Color::hex(0xFFFDF2FF));
    });
    return go;
}

GameObject* buildAimedShot(World& w) {
    GameObject* go = shotObject(w, "sp_bullet_bdl2", 12, 0.18f, 1, true);
    // Launched unturned: the dart points along its flight.
    art(go, sorting::kShot, [](DrawList& out, const ShapeArt& self, float) {
        float h = headingOf(self);
        auto r = [h](Vec2 p) { return rotate(p, h); };
        out.line(r({0, -0.6f}), r({0, 0}), 0.14f, Color::hex(0x4FE3D250));
        out.circle({0, 0}, 0.2f, Color::hex(0x38C8C060), 14);
        out.quad(r({0, 0.36f}), r({-0.11f, 0}), r({0, -0.18f}), r({0.11f, 0}), Color::hex(0xB8FFF6FF));
        out.quad(r({0, 0.22f}), r({-0.05f, 0}), r({0, -0.1f}), r({0.05f, 0}), Color::hex(0x138C8CFF));
    });
    return go;
}

void shuriken(DrawList& out, float size, Color blade, Color core) {
    for (int i = 0; i < 4; ++i) {
        float a = static_cast<float>(i) * 90;
        out.triangle(rotate({0, size}, a), rotate({-size * 0.3f, 0}, a), rotate({size * 0.3f, size * 0.15f}, a), blade);
    }
    out.circle({0, 0}, size * 0.22f, core, 10);
}

GameObject* buildCircleShot(World& w) {
    GameObject* go = shotObject(w, "sp_bullet_bdl3", 11, 0.24f, 1, true);
    GameObject* img = w.createObject("img_bullet", go);
    art(img, sorting::kShot, [](DrawList& out, const ShapeArt&, float) {
        out.circle({0, 0}, 0.3f, Color::hex(0x9FB8FF40), 16);
        shuriken(out, 0.32f, Color::hex(0xDCE6FFFF), Color::hex(0x3A4F8CFF));
    });
    go->getComponent<BulletGame>()->img_bullet = img;
    return go;
}

// ---- skill effects --------------------------------------------------------------------------

// One piece of the blade ring: a hero projectile riding the spinning layer. Its body is placed
// by the spin each step (a body with only a trigger is moved directly).
BulletGame* bladePiece(World& w, GameObject* parent, const char* name, int kind, Vec2 at, float turn) {
    GameObject* go = w.createObject(name, parent);
    go->setTag("bullet");
    go->transform().setLocalPosition(at);
    go->transform().setLocalRotation(turn);
    auto* b = go->addComponent<BulletGame>();
    b->bullet_index = kind;
    return b;
}

void bladeBody(GameObject* go, Collider2D* c) {
    go->addComponent<Rigidbody2D>(BodyType::Dynamic);
    c->setTrigger(true);
    c->setLayer(kHeroShot, kHeroShotMask);
}

GameObject* buildBladeRing(World& w) {
    GameObject* root = w.createObject("efx_daozhen");
    root->setTag("efx");
    auto* ring = root->addComponent<EfxDaoZhen>();
    art(root, sorting::kShot, [](DrawList& out, const ShapeArt&, float) {
        out.ring({0, 0}, 1.75f, 0.06f, Color::hex(0xC8E0FF50), 40);
        out.ring({0, 0}, 1.05f, 0.03f, Color::hex(0xC8E0FF30), 32);
    });
    GameObject* layer = w.createObject("dao_layer", root);
    ring->dao_layer = layer;

    const Color steel = Color::hex(0xE8F0FFFF), edge = Color::hex(0x7FA8FFFF);
    for (int i = 0; i < 4; ++i) {
        float a = static_cast<float>(i) * 90;
        // Afterimages trail each long blade; they are drawn only (kind 2 hits nothing).
        BulletGame* ghost = bladePiece(w, layer, "blade_ghost", 2, rotate({0, 1.05f}, a - 16), a - 16);
        art(&ghost->gameObject(), sorting::kShot, [](DrawList& out, const ShapeArt&, float) {
            out.quad({0, 0.62f}, {-0.09f, -0.55f}, {0, -0.62f}, {0.12f, -0.4f}, Color::hex(0x9FC0FF48));
        });
        ring->sp_bullet.emplace_back(ghost);

        BulletGame* blade = bladePiece(w, layer, "blade", 1, rotate({0, 1.05f}, a), a);
        bladeBody(&blade->gameObject(), blade->gameObject().addComponent<BoxCollider2D>(Vec2{0.26f, 1.2f}));
        art(&blade->gameObject(), sorting::kShot, [steel, edge](DrawList& out, const ShapeArt&, float) {
            out.quad({0, 0.66f}, {-0.1f, -0.5f}, {0, -0.62f}, {0.14f, -0.36f}, edge);
            out.quad({0, 0.6f}, {-0.05f, -0.45f}, {0, -0.55f}, {0.08f, -0.32f}, steel);
        });
        ring->sp_bullet.emplace_back(blade);
    }
    // Shards on the rim: cut off by the view's edge like any stray shot.
    const int shardKinds[4] = {0, 3, 4, 13};
    for (int i = 0; i < 4; ++i) {
        float a = 45 + static_cast<float>(i) * 90;
        BulletGame* shard = bladePiece(w, layer, "shard", shardKinds[i], rotate({0, 1.75f}, a), a);
        bladeBody(&shard->gameObject(), shard->gameObject().addComponent<CircleCollider2D>(0.22f));
        art(&shard->gameObject(), sorting::kShot, [](DrawList& out, const ShapeArt&, float) {
            out.quad({0, 0.3f}, {-0.14f, 0}, {0, -0.22f}, {0.14f, 0}, Color::hex(0xA8D8FFFF));
            out.quad({0, 0.16f}, {-0.06f, 0}, {0, -0.1f}, {0.06f, 0}, Color::hex(0xFFFFFFFF));
        });
        ring->sp_bullet.emplace_back(shard);
    }
    // The hub cuts the struck enemy once, hard, and is used up.
    BulletGame* hub = bladePiece(w, layer, "hub", 5, {0, 0}, 0);
    bladeBody(&hub->gameObject(), hub->gameObject().addComponent<CircleCollider2D>(0.35f));
    art(&hub->gameObject(), sorting::kShot, [](DrawList& out, const ShapeArt&, float) {
        out.circle({0, 0}, 0.36f, Color::hex(0xB8D4FF90), 18);
        shuriken(out, 0.3f, Color::hex(0xFFFFFFFF), Color::hex(0x5A78C8FF));
    });
    ring->sp_bullet.emplace_back(hub);
    return root;
}

// Bombs and locks sit in the thick of a crowd: each gets a body of its own, so that Box2D keeps
// their many contacts on them rather than on the shared static body, whose contact list it
// walks for every new pair of a static collider.
SkeletonAnimation* rigOn(GameObject* go, const std::shared_ptr<const Rig>& rig, int layer) {
    auto* anim = go->addComponent<SkeletonAnimation>();
    anim->sortingLayer = layer;
    anim->setRig(rig);
    return anim;
}

GameObject* buildBomb(World& w, const std::shared_ptr<const Rig>& rig) {
    GameObject* go = w.createObject("efx_bomb");
    go->setTag("efx");
    auto* bomb = go->addComponent<EfxBomb>();
    bomb->efx_bomb = rigOn(go, rig, sorting::kBlast);
    go->addComponent<Rigidbody2D>(BodyType::Static);
    auto* c = go->addComponent<CircleCollider2D>(1.35f);
    c->setTrigger(true);
    c->setLayer(kHeroEffect, kEnemyHitBox);
    return go;
}

GameObject* buildThunder(World& w, const std::shared_ptr<const Rig>& rig) {
    GameObject* go = w.createObject("efx_luolei");
    go->setTag("efx");
    auto* fx = go->addComponent<EfxLuoLei>();
    fx->sp_efx = rigOn(go, rig, sorting::kBlast);
    fx->str_efx = "fz_efx1";
    return go;
}

GameObject* buildLock(World& w, const std::shared_ptr<const Rig>& rig) {
    GameObject* go = w.createObject("efx_suo");
    go->setTag("efx");
    go->addComponent<EfxSuo>();
    rigOn(go, rig, sorting::kGroundEffect)->play("loop", true);
    // What the lock does in play: enemies inside it walk at half speed.
    go->addComponent<SpArea>();
    go->addComponent<Rigidbody2D>(BodyType::Static);
    auto* c = go->addComponent<CircleCollider2D>(1.5f);
    c->setTrigger(true);
    c->setLayer(kHeroEffect, kEnemyHitBox);
    return go;
}

// ---- labels ---------------------------------------------------------------------------------

// The floating numbers and texts live on the number layer, drawn over everything in the world.
void buildLabels(UI_Game& game) {
    GameObject* layer = game.num_layer.get();
    if (!layer) return;
    SpNum* labels = layer->getComponent<SpNum>();
    if (!labels) labels = layer->addComponent<SpNum>();
    labels->sortingLayer = sorting::kLabel;
    labels->interpolate = false;
    labels->num = {Color::hex(0xFFFFFFFF), 0.4f};
    // A big hit keeps this colour: hot orange, apart from the white of ordinary hits.
    labels->bigNum = {Color::hex(0xFF9A1EFF), 0.5f};
    labels->str = {Color::hex(0xFFFFFFFF), 0.4f};
    game.sp_num = labels;
}

// ---- the pickup -----------------------------------------------------------------------------

GameObject* buildItem(World& w) {
    GameObject* go = w.createObject("sp_item");
    go->setTag("item");
    auto* item = go->addComponent<SpItem>();
    auto* c = go->addComponent<CircleCollider2D>(0.3f);
    c->setTrigger(true);
    c->setLayer(kPickup, kPickupRange);

    // One picture object per kind, as the item expects; a single drawable on the item paints
    // the one shown. Drops lie about in their hundreds, and a hidden drawable still costs a
    // pending start and a pose every step.
    using Paint = void (*)(DrawList&);
    static const Paint paints[5] = {
        [](DrawList& out) {
            out.circle({0, -0.02f}, 0.2f, Color::hex(0x7A4E1280), 16);
            out.circle({0, 0}, 0.2f, Color::hex(0xE8B43AFF), 18);
            out.circle({0, 0}, 0.15f, Color::hex(0xFFD966FF), 18);
            out.rect({0, 0}, {0.08f, 0.08f}, Color::hex(0x8A5A14FF));
        },
        [](DrawList& out) {
            out.quad({-0.3f, 0.05f}, {0.3f, 0.05f}, {0.18f, -0.15f}, {-0.18f, -0.15f}, Color::hex(0xE8B43AFF));
            out.circle({0, 0.08f}, 0.14f, Color::hex(0xFFD966FF), 14);
        },
        [](DrawList& out) {
            out.rect({-0.13f, 0}, {0.1f, 0.3f}, Color::hex(0xD8342CFF));
            out.rect({0.13f, 0}, {0.1f, 0.3f}, Color::hex(0xD8342CFF));
            out.rect({0, -0.15f}, {0.36f, 0.1f}, Color::hex(0xD8342CFF));
            out.rect({-0.13f, 0.17f}, {0.1f, 0.06f}, Color::hex(0xE0E0E0FF));
            out.rect({0.13f, 0.17f}, {0.1f, 0.06f}, Color::hex(0xE0E0E0FF));
        },
        [](DrawList& out) {
            out.circle({0, -0.03f}, 0.2f, Color::hex(0x2A2A30FF), 16);
            out.line({0.1f, 0.12f}, {0.2f, 0.26f}, 0.04f, Color::hex(0xC8A060FF));
            out.circle({0.21f, 0.28f}, 0.05f, Color::hex(0xFF9A2AFF), 8);
        },
        [](DrawList& out) {
            out.rect({0, 0}, {0.34f, 0.42f}, Color::hex(0x2E5AA8FF));
            out.rect({0.02f, 0}, {0.24f, 0.34f}, Color::hex(0xF2E8D0FF));
            out.rect({0.02f, 0.06f}, {0.14f, 0.03f}, Color::hex(0x8A2A20FF));
        },
    };
    const char* names[5] = {"img_money1", "img_money10", "img_magnet", "img_bomb", "img_book"};
    for (const char* name : names) item->img_item.emplace_back(w.createObject(name, go));
    Ref<SpItem> self(item);
    art(go, sorting::kGroundEffect, [self](DrawList& out, const ShapeArt&, float t) {
        if (!self) return;
        out.circle({0, -0.18f}, 0.16f, Color::hex(0x00000040), 12);
        // A soft bob keeps drops noticeable on busy ground.
        Affine m = out.transform();
        m.ty += 0.04f * std::sin(t * 5);
        out.setTransform(m);
        for (size_t i = 0; i < self->img_item.size() && i < 5; ++i)
            if (self->img_item[i] && self->img_item[i]->activeSelf()) paints[i](out);
    });
    return go;
}

// ---- enemy shots ----------------------------------------------------------------------------

GameObject* buildShooterShot(World& w) {
    GameObject* go = shotObject(w, "en_bullet", 102, 0.18f, 2, false);
    art(go, sorting::kShot, [](DrawList& out, const ShapeArt&, float t) {
        float pulse = 0.03f * std::sin(t * 18);
        out.circle({0, 0}, 0.33f + pulse, Color::hex(0xD040C058), 16);
        out.circle({0, 0}, 0.2f, Color::hex(0xF070E0FF), 16);
        out.circle({0, 0}, 0.09f, Color::hex(0x3A0838FF), 10);
    });
    return go;
}

// The ring's orbs fly out at 2.7 u/s and cross the hero in under half a second: each pass
// costs the boss's attack once, twice that once it rages.
GameObject* buildRingShot(World& w) {
    GameObject* go = shotObject(w, "en_bullet_ring", 110, 0.28f, 3, false);
    art(go, sorting::kShot, [](DrawList& out, const ShapeArt&, float t) {
        float pulse = 0.04f * std::sin(t * 9);
        out.circle({0, 0}, 0.42f + pulse, Color::hex(0x5CCB3A40), 18);
        out.circle({0, 0}, 0.29f, Color::hex(0x8CE04ACC), 18);
        out.circle({0.06f, 0.06f}, 0.12f, Color::hex(0xDFFFA8FF), 12);
    });
    return go;
}

GameObject* buildRainShot(World& w, Color glow, Color body) {
    GameObject* go = shotObject(w, "en_bullet_rain", 110, 0.2f, 1.6f, false);
    // Turned to fall: its up axis points down the screen, and so does its head.
    art(go, sorting::kShot, [glow, body](DrawList& out, const ShapeArt&, float) {
        out.line({0, -0.8f}, {0, 0.1f}, 0.22f, withAlpha(glow, 0.35f));
        out.line({0, -0.55f}, {0, 0.1f}, 0.1f, glow);
        out.triangle({0, 0.34f}, {-0.14f, 0.02f}, {0.14f, 0.02f}, body);
    });
    return go;
}

GameObject* buildRadialShot(World& w) {
    GameObject* go = shotObject(w, "en_bullet2", 110, 0.24f, 2.5f, false);
    // A talisman that stays upright while it drifts.
    art(go, sorting::kShot, [](DrawList& out, const ShapeArt&, float t) {
        float sway = 6 * std::sin(t * 6);
        auto r = [sway](Vec2 p) { return rotate(p, sway); };
        out.circle({0, 0}, 0.36f, Color::hex(0x8A3AD040), 16);
        out.quad(r({-0.17f, 0.28f}), r({0.17f, 0.28f}), r({0.17f, -0.28f}), r({-0.17f, -0.28f}),
                 Color::hex(0xF4E2A0FF));
        out.quad(r({-0.11f, 0.2f}), r({0.11f, 0.2f}), r({0.11f, -0.2f}), r({-0.11f, -0.2f}), Color::hex(0xB0302AFF));
        out.rect(r({0, 0}), {0.14f, 0.04f}, Color::hex(0xF4E2A0FF));
    });
    return go;
}

}  // namespace

void buildCombatPrefabs(World& world, UI_Game& game) {
    BattleRigs& rigs = BattleRigs::of(world);
    std::shared_ptr<const Rig> bomb = rigs.get("fx_bomb", {"efx_bomb"}), thunder = rigs.get("fx_luolei", {"fz_efx1"}),
                               lock = rigs.get("fx_suo", {"loop"});

    game.sp_bullet_bdl = {"sp_bullet_bdl", buildVolleyShot};
    game.sp_bullet_bdl2 = {"sp_bullet_bdl2", buildAimedShot};
    game.sp_bullet_bdl3 = {"sp_bullet_bdl3", buildCircleShot};
    game.efx_daozhen = {"efx_daozhen", buildBladeRing};
    game.efx_bomb = {"efx_bomb", [bomb](World& w) { return buildBomb(w, bomb); }};
    game.efx_luolei = {"efx_luolei", [thunder](World& w) { return buildThunder(w, thunder); }};
    game.efx_suo = {"efx_suo", [lock](World& w) { return buildLock(w, lock); }};
    buildLabels(game);
    game.sp_item = {"sp_item", buildItem};
}

Prefab enemyBulletPrefab(int boss_pattern) {
    switch (boss_pattern) {
        case 0:
            return {"en_bullet_ring", buildRingShot};
        case 1:
            return {"en_bullet_rain",
                    [](World& w) { return buildRainShot(w, Color::hex(0xFF8A3AFF), Color::hex(0xFFE0A0FF)); }};
        case 2:
            return {"en_bullet_rain2",
                    [](World& w) { return buildRainShot(w, Color::hex(0xB070FFFF), Color::hex(0xEAD8FFFF)); }};
        default:
            return {"en_bullet", buildShooterShot};
    }
}

Prefab enemyRadialBulletPrefab() {
    return {"en_bullet2", buildRadialShot};
}

void buildPickupRange(World& world, UI_Game& game) {
    GameObject* parent = game.sp_role ? game.sp_role->gameObject().parent() : nullptr;
    GameObject* go = world.createObject("point_layer", parent);
    go->addComponent<PointLayer>();
    // A body of triggers only is placed where PointLayer puts it; dropped coins have none.
    go->addComponent<Rigidbody2D>(BodyType::Dynamic);
    auto* c = go->addComponent<CircleCollider2D>(0.9f);
    c->setTrigger(true);
    c->setLayer(kPickupRange, kPickup);
    go->addComponent<RoleGetWide>();
}

}  // namespace xh
