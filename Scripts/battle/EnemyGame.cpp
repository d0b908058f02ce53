// Enemy behaviour: stats from the battle's enemy rows, the per-kind step (chase, charge, shoot,
// ambush, boss volleys), status timers, contact damage, the charger's hit and dying.
#include "Scripts/battle/EnemyGame.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Scripts/battle/BulletGame.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Image.h"

namespace xh {

namespace {
constexpr bool kindsInOrder() {
    for (size_t i = 0; i < std::size(kEnemyKinds); ++i)
        if (static_cast<size_t>(kEnemyKinds[i].type) != i) return false;
    return true;
}
static_assert(kindsInOrder(), "a kind's row sits at its EnemyType");
}  // namespace

const EnemyKind* enemyKind(EnemyType t) {
    const auto i = static_cast<size_t>(t);  // a negative type wraps round, past the table
    return i < std::size(kEnemyKinds) ? &kEnemyKinds[i] : nullptr;
}

const char* enemyKindName(EnemyType t) {
    const EnemyKind* k = enemyKind(t);
    return k ? k->name : "?";
}

namespace {

constexpr Color kWhite = Color::rgba(255, 255, 255, 255);

template <class T>
void enable(GameObject& go, bool on) {
    if (T* c = go.getComponent<T>()) c->setEnabled(on);
}

// For the parts an enemy may lack (the charge marker, the boss's attack layer).
void setShown(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->setActive(on);
}

Vec2 unitOrZero(Vec2 v) {
    const float len = v.length();
    return len > 0.00001f ? v / len : Vec2{};
}

}  // namespace

void EnemyGame::init() {
    stopResting();
    UI_Game* game = UI_Game::Instance();
    baozou_state = 0;
    can_be_attack = true;

    en_data = EnemyData{};
    if (game && enemy_data_index >= 0 && static_cast<size_t>(enemy_data_index) < game->enemyDataList.size())
        en_data = game->enemyDataList[static_cast<size_t>(enemy_data_index)];
    move_speed = en_data.speed;
    const BattleData& wave = game ? game->battleData : BattleData{};
    enemy_hp = enemy_max_hp = static_cast<int32_t>(wave.hp_bs * static_cast<float>(en_data.en_hp));
    enemy_atk = static_cast<int32_t>(wave.atk_bs * static_cast<float>(en_data.en_atk));
    const App* app = App::Instance();
    if (app && app->is_debug && enemy_index == EnemyType::Boss) enemy_hp = enemy_max_hp = 1000;

    counter_delay = 0;
    in_attack = 0;
    act_index = -1;
    shown_ = -1;
    makeEfxAct(0);
    dealHp();

    push_.reset();
    dealColor(kWhite);

    be_hit_.reset();
    atking_.reset(1);
    atking_delay = 1;

    if (dashes() && game) {
        if (GameObject* marker = world().instantiate(game->enemy_toward, transform().position(), 0)) {
            marker->setParent(game->hun_layer.get(), false);
            marker->setActive(false);
            en_toawrd = marker;
        }
    }

    en_canvas->setActive(true);
    if (enemy_index == EnemyType::Enemy4) {
        en_canvas->setActive(false);
        turnLeft(world().random().range(0, 2) == 0);
    }
    if (enemy_index == EnemyType::Boss) {
        en_canvas->setActive(false);
        turnLeft(world().random().range(0, 2) == 0);
        if (GameObject* layer = atk_layer.get()) {
            layer->setActive(false);
            std::vector<BulletGame*> shots;
            layer->getComponentsInChildren(shots);
            for (BulletGame* b : shots) b->bullet_atk = enemy_atk;
        }
    }
}

void EnemyGame::fixedUpdate() {
    UI_Game* game = UI_Game::Instance();
    if (!game) return;
    if (game->game_is_win != UI_Game::WinType::None) {
        makeEfxAct(0);
        return;
    }
    const float dt = world().time().fixedDeltaTime();
    runMarks(dt);
    spinAttackLayer(dt);
    const bool inside = keepOnField(*game);

    // Enemies live in sp_layer, which sits at the origin unturned and unscaled: their local
    // placement is their world placement (a crowd of them walks this every step).
    const Vec3 e = transform().localPosition();
    const Vec3 h = game->sp_role->transform().position();
    if (in_attack == 0 && !act(*game, e, h)) chase(e, h, dt);
    if (in_attack == 2) {
        counter_delay -= dt;
        if (counter_delay <= 0) {
            in_attack = 0;
            counter_delay = 0;
            return;
        }
    }
    if (in_attack == 20) charge(*game, dt);
    // Not moved this step (so where the fence was checked) and lying in wait far from the hero.
    if (inside && lurking() && getComponent<EnemyGame>() == this) {
        setWatching(true);
        game->restUntilNear(UI_Game::Resting::Lurker, *this, rest_, e.xy());
    }
}

bool EnemyGame::lurking() const {
    return enemy_index == EnemyType::Enemy4 && shown_ == 0 && act_index == 0 && !can_be_attack && in_attack == 0 &&
           chongji_state == 0 && !is_atking() && !is_fire() && !is_area() && !is_be_hit() && push_index() == 0 &&
           atk3_state() != 1;
}

void EnemyGame::runMarks(float dt) {
    atking_.run(dt, atking_delay);
    fire_.run(dt, 0.5f);
    area_.run(dt, 1);
    if (be_hit_.run(dt, 0.2f)) dealColor(kWhite);
    push_.run(dt);
}

void EnemyGame::spinAttackLayer(float dt) {
    if (atk3_state() != 1) return;
    atk3_roation += 3;  // per step, not per second
    if (atk3_roation >= 360) atk3_roation = 0;
    if (GameObject* layer = atk_layer.get()) layer->transform().setLocalRotation(atk3_roation);
    if (atk3_.run(dt)) {
        atk3_roation = 0;
        setShown(atk_layer, false);
    }
}

bool EnemyGame::act(UI_Game& game, Vec3 e, Vec3 h) {
    const float d = Vec2::distance(e.xy(), h.xy());
    switch (enemy_index) {
        case EnemyType::Enemy1:
            if (d >= 5) return false;
            startCharge(game, e, h);
            return true;
        case EnemyType::Enemy2:
            if (d >= 5) return false;
            game.EnemyAddBullet(*this);
            makeEfxAct(10);
            counter_delay = 2;
            turnLeft(e.x < h.x);
            return true;
        case EnemyType::Enemy4:
            if (d < 3) {
                showLurker(true);
                can_be_attack = true;
                return false;
            }
            showLurker(false);
            makeEfxAct(0);
            can_be_attack = false;
            return true;
        case EnemyType::Boss: {
            if (d >= 7 || boss_index < 0 || boss_index > 2) return false;
            const bool rage = baozou_state == 1;
            counter_delay = rage ? 1.0f : 2.0f;
            if (boss_index == 0)
                game.BossAddBullet0(*this, rage ? 12 : 6);
            else if (boss_index == 1)
                game.BossAddBullet1(*this, rage ? 20 : 15);
            else
                game.BossAddBullet2(*this, rage ? 12 : 6, rage ? 20 : 10);
            makeEfxAct(10);
            turnLeft(e.x < h.x);
            return true;
        }
        default:
            return false;
    }
}

void EnemyGame::chase(Vec3 e, Vec3 h, float dt) {
    makeEfxAct(1);
    float s = move_speed;
    if (is_area()) s *= 0.5f;
    const Vec2 u = unitOrZero((h - e).xy());
    const Vec2 move = push_index() == 1 ? u * (-2 * s * dt) : u * (s * dt);
    if (move.x != 0 || move.y != 0) transform().setLocalPosition(e + Vec3(move));
    turnLeft(e.x < h.x);
}

void EnemyGame::startCharge(UI_Game&, Vec3 e, Vec3 h) {
    makeEfxAct(0);
    chongjiDir = {h.x - e.x, h.y - e.y, 0};
    chongji_state = 1;
    chongji_time = 0;
    in_attack = 20;
    turnLeft(e.x < h.x);
    if (GameObject* marker = en_toawrd.get()) {
        marker->setActive(true);
        marker->transform().setPosition(e);
        const Vec2 dir = chongjiDir.xy();
        const float len = dir.length();
        const float theta = len < 1e-15f ? 0 : std::acos(std::clamp(dir.y / len, -1.0f, 1.0f)) * kRadToDeg;
        marker->transform().setRotation(e.x < h.x ? -theta : theta);
    }
}

void EnemyGame::charge(UI_Game& game, float dt) {
    if (chongji_state == 1) {
        chongji_time += dt;
        if (chongji_time >= 2) {
            chongji_state = 2;
            chongji_time = 0;
            makeEfxAct(20);
            setShown(en_toawrd, false);
            enable<CapsuleCollider2D>(gameObject(), false);
            shown_ = -1;
        }
    }
    if (chongji_state != 2) return;
    chongji_time += dt;
    bool over = chongji_time >= 1;
    const Vec2 u = unitOrZero(chongjiDir.xy());
    if (u.x != 0 || u.y != 0) {
        // With its body off nothing would stop it: the dash ends where the body meets the fence.
        const Vec3 from = transform().localPosition();
        const Vec3 to = from + Vec3(u * (10 * dt));
        const Vec3 kept = clampToField(game, to);
        if (kept.x != to.x || kept.y != to.y) over = true;
        transform().setLocalPosition(kept);
    }
    if (over) endCharge();
}

void EnemyGame::showLurker(bool shown) {
    // Most of a late crowd lies in wait: the hiding is done once, not every step.
    const int8_t now = shown ? 1 : 0;
    if (shown_ == now) return;
    enable<CapsuleCollider2D>(gameObject(), shown);
    enable<BoxCollider2D>(*en_body, shown);
    en_canvas->setActive(shown);
    shown_ = now;
}

void EnemyGame::endCharge() {
    chongji_state = 0;
    chongji_time = 0;
    in_attack = 0;
    makeEfxAct(0);
    enable<CapsuleCollider2D>(gameObject(), true);
    shown_ = -1;
}

void EnemyGame::bodyExtent(Vec2& lo, Vec2& hi) const {
    // The body's shape is set with the enemy and never changes; its scale is looked at each
    // time, as it sits next to the position read anyway. Every enemy asks this every step.
    const Vec3 scale = transform().localScale();
    if (!extent_.known || extent_.scale.x != scale.x || extent_.scale.y != scale.y) {
        extent_.known = true;
        extent_.scale = scale;
        extent_.lo = extent_.hi = {};
        if (const CapsuleCollider2D* body = getComponent<CapsuleCollider2D>()) {
            const Vec2 k{std::abs(scale.x), std::abs(scale.y)};
            const Vec2 c{body->offset().x * scale.x, body->offset().y * scale.y};
            const Vec2 half{body->size().x * k.x / 2, body->size().y * k.y / 2};
            extent_.lo = c - half;
            extent_.hi = c + half;
        }
    }
    lo = extent_.lo;
    hi = extent_.hi;
}

Vec3 EnemyGame::clampToField(const UI_Game& game, Vec3 p) const {
    if (!game.hasArena()) return p;
    Vec2 lo, hi;
    bodyExtent(lo, hi);
    const Vec2 a = game.arenaMin(), b = game.arenaMax();
    p.x = std::clamp(p.x, a.x - lo.x, std::max(a.x - lo.x, b.x - hi.x));
    p.y = std::clamp(p.y, a.y - lo.y, std::max(a.y - lo.y, b.y - hi.y));
    return p;
}

bool EnemyGame::keepOnField(UI_Game& game) {
    if (!game.hasArena()) return true;
    // A crowd presses bodies a little into the fence; only one clearly beyond its inner face has
    // been carried through, and it could never come back by itself.
    constexpr float kTolerance = 0.5f;
    const Vec3 p = transform().localPosition();
    const Vec3 kept = clampToField(game, p);
    if (std::abs(kept.x - p.x) <= kTolerance && std::abs(kept.y - p.y) <= kTolerance) return true;
    const Vec3 back = game.getRandomPosition();
    if (in_attack == 20) {
        if (chongji_state == 2) endCharge();
        in_attack = 0;
        chongji_state = 0;
        chongji_time = 0;
        setShown(en_toawrd, false);
    }
    // A placement, not a walk: the fence must not stop it on the way.
    if (auto* rb = getComponent<Rigidbody2D>()) {
        rb->teleport(back.xy());
        rb->setVelocity({0, 0});
    }
    transform().setLocalPosition(back);
    return false;
}

void EnemyGame::makeEfxAct(int32_t index) {
    if (act_index == index) return;
    stopResting();
    SkeletonAnimation* anim = sp_efx.get();
    switch (index) {
        case 0:
            anim->play("dj");
            break;
        case 1:
            anim->play("xz");
            break;
        case 10:
            anim->play("gj", false);
            in_attack = 2;
            // One listener does for every later attack: it only ever asks for idle.
            if (!listen_gj) {
                listen_gj = true;
                Ref<EnemyGame> self = this;
                anim->onComplete.push_back([self](const std::string& clip) {
                    if (EnemyGame* me = self.get(); me && clip == "gj") me->makeEfxAct(0);
                });
            }
            break;
        case 20:
            anim->play("gj");
            break;
        default:
            return;
    }
    act_index = index;
}

void EnemyGame::turnLeft(bool is_left) {
    sp_efx->flipX = is_left;
}

void EnemyGame::dealHp() {
    if (enemy_index == EnemyType::Boss) {
        if (UI_Game* game = UI_Game::Instance()) game->dealBossHp(*this);
        return;
    }
    img_hp->fillAmount = static_cast<float>(enemy_hp) / static_cast<float>(enemy_max_hp);
}

void EnemyGame::dealColor(Color color) {
    // The hit's red is washed over the art, not multiplied into it, so a boss under fire keeps
    // its look; with flashes off it is not drawn at all.
    const UI_Game* game = UI_Game::Instance();
    const auto style = game && !game->flashes ? SkeletonAnimation::TintStyle::None : SkeletonAnimation::TintStyle::Wash;
    std::vector<SkeletonAnimation*> anims;
    gameObject().getComponentsInChildren(anims);
    for (SkeletonAnimation* a : anims) {
        a->tint = color;
        a->tintStyle = style;
    }
}

void EnemyGame::makeChongji() {
    stopResting();
    chongji_state = 1;
    chongji_time = 0;
}

void EnemyGame::onCollisionStay2D(Collider2D& other) {
    if (!other.gameObject().compareTag("game_role")) return;
    if (static_cast<uint32_t>(boss_index) > 2 || is_atking()) return;
    UI_Game* game = UI_Game::Instance();
    if (!game) return;
    stopResting();
    game->tally.hitBy(enemyKindName(enemy_index));
    game->sp_role->beAttack(enemy_atk);
    atking_.start();
    if (enemy_index == EnemyType::Boss) {
        makeEfxAct(10);
        counter_delay = 1;
    }
}

void EnemyGame::onTriggerEnter2D(Collider2D& other) {
    if (!dashes() || !other.gameObject().compareTag("game_role")) return;
    UI_Game* game = UI_Game::Instance();
    if (!game) return;
    game->tally.hitBy("charger dash");
    game->sp_role->beAttack(enemy_atk);
}

void EnemyGame::dead() {
    // Two hits in one step may both find the life gone; the enemy dies once.
    if (gameObject().isDestroying()) return;
    UI_Game* game = UI_Game::Instance();
    const bool boss = enemy_index == EnemyType::Boss;
    if (game) {
        if (boss) {
            game->boss_is_dead = 1;
            game->img_boss_hp->setActive(false);
        }
        game->tally.killed(boss);
        game->addDead(*this, boss ? 3.0f : 1.0f);
    }
    World& w = world();
    if (GameObject* layer = boss1_layer.get()) w.destroy(layer);
    if (GameObject* marker = en_toawrd.get()) w.destroy(marker);
    w.destroy(&gameObject());
}

}  // namespace xh
