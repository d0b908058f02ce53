// The hero: walks where the stick points, attacks, takes hits with dodge and defence, revives.
#include "Scripts/battle/SpRole.h"

#include <algorithm>

#include "Scripts/battle/Efx.h"
#include "Scripts/battle/SkillManager.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/physics/Rigidbody2D.h"

namespace xh {

namespace {

// False when there is no battle at all, so callers that need the game still test for it.
bool decided() {
    const UI_Game* game = UI_Game::Instance();
    return game && game->game_is_win != UI_Game::WinType::None;
}

// Null both when the skill is not learnt and when there is no manager.
const SkillAll* skill(int32_t index) {
    const SkillManager* skills = SkillManager::Instance();
    return skills ? skills->getGameSkillByIndex(index) : nullptr;
}

}  // namespace

void SpRole::init() {
    // A placement, not a walk: nothing in between may stop it.
    if (auto* rb = getComponent<Rigidbody2D>()) {
        rb->teleport({0, 0});
        rb->setVelocity({0, 0});
    }
    transform().setPosition({0, 0, 0});
    can_relive = 0;
    attacks = 0;
    // Cleared before dealBlink, which would otherwise leave the hero faint from an earlier
    // revival.
    counter_relive = 0;
    dealBlink();
    makeEfxAct(10);
    turnLeft(false);
    wudi_state = 0;
    img_wudi->setActive(false);
    initGameSkill();
}

void SpRole::initGameSkill() {
    App::base_atk_add = App::getBaseValue(2);
    App::base_hp_add = App::getBaseValue(0);
    App::base_def_add = App::getBaseValue(3);
    App::base_shanbi = App::getBaseValue(4);
    App::base_baoji = App::getBaseValue(5);
    App::base_mp = App::base_use_mp = App::getBaseValue(1);
    // The ordinary cost of a paid attack, set first so that the skill below can replace it.
    App::game_use_mp = 5;
    App::game_add_mp = App::getBaseValue(7);
    if (const SkillAll* s = skill(kSoulThrift)) App::game_use_mp = static_cast<int32_t>(s->skill_value[0]);
    // The profile does not change during a battle, so the speed is read once here.
    move_speed = static_cast<float>(std::min(App::getBaseValue(6), 60)) / 10;
}

void SpRole::makeEfxAct(int32_t index) {
    if (index != 10 && index != 0) return;
    // Repeating the current act does nothing, so fixedUpdate can ask every step without restarting
    // the animation.
    if (index == act_index) return;
    act_index = index;
    sp_efx->play(index == 10 ? "dj" : "xz");
}

void SpRole::turnLeft(bool is_left) {
    sp_efx->flipX = !is_left;
}

void SpRole::fixedUpdate() {
    // Once the battle is decided the hero stands idle, and its revival time no longer runs down.
    if (decided()) {
        makeEfxAct(10);
        dealBlink();
        return;
    }
    const float dt = world().time().fixedDeltaTime();
    VirtualJoystick* stick = joysk.get();
    if (stick->isDragged()) {
        const float ax = stick->horizontal(), ay = stick->vertical();
        Vec2 dir{ax, ay};
        const float len = dir.length();
        // Only the direction counts, not how far the stick is pushed: (0.3, 0.4) becomes (0.6,
        // 0.8), a full-speed step. The threshold avoids dividing by a length near zero.
        if (len > 0.00001f) {
            dir = dir / len;
            transform().setPosition(transform().position() + Vec3(dir * (move_speed * dt)));
        }
        // Straight up or down has ax = 0 and so faces right.
        turnLeft(ax < 0);
        makeEfxAct(0);
    } else {
        makeEfxAct(10);
    }
    if (counter_relive > 0) counter_relive -= dt;
    dealBlink();
}

void SpRole::dealBlink() {
    // While the revival protects it the hero blinks: faint for five steps, solid for five.
    constexpr uint8_t kFaint = 70;
    // Counted in fixed steps, so the blink follows the simulation: steps 0 to 4 are faint, 5 to 9
    // solid.
    const bool faint = counter_relive > 0 && !decided() && (world().time().fixedStepCount() / 5) % 2 == 0;
    sp_efx->tint.a = faint ? kFaint : 255;
}

bool SpRole::isBlinking() const {
    return sp_efx->tint.a < 255;
}

// Both flags start at 0 for each attack. can_make_skill says whether the mana covers the cost, and
// the shot goes out either way. can_make_other is not raised here, so the paid skills are cast
// only if it has become 1 by the time addBullet_Brindle returns.
void SpRole::makeAttack() {
    if (decided()) return;
    UI_Game* game = UI_Game::Instance();
    if (!game) return;
    ++attacks;
    App::can_make_skill = 0;
    App::can_make_other = 0;
    // Mana equal to the cost is enough.
    if (App::base_use_mp < App::game_use_mp)
        game->makeWarn();
    else
        App::can_make_skill = 1;
    game->addBullet_Brindle(skill(kSplitShot), skill(kPiercing));
    if (App::can_make_other != 1 || App::can_make_skill != 1) return;
    if (const SkillManager* skills = SkillManager::Instance()) skills->castLearnt(SkillTrigger::PaidAttack, *game);
}

void SpRole::beAttack(int32_t t_atk, int32_t /*type*/) {
    UI_Game* game = UI_Game::Instance();
    // Tested before any random draw, so a blow on a protected hero leaves the battle's random
    // sequence as it was.
    if (!game || decided() || counter_relive > 0 || wudi_state == 1) return;
    Random& rnd = world().random();
    if (rnd.range(0, 100) < App::base_shanbi) {
        game->addRoleStr("闪避", 1);
        return;
    }
    // Drawn even if no effect object comes of it, so later random results do not depend on the
    // effect.
    const int32_t angle = rnd.range(0, 360);
    if (GameObject* hit = world().instantiate(game->role_hit)) {
        hit->setParent(&gameObject(), false);
        hit->transform().setLocalPosition({0, 0.5f, 0});
        hit->transform().setLocalRotation(static_cast<float>(angle));
        hit->transform().setLocalScale({1.3f, 1.3f, 1.3f});
        if (Efx* fx = hit->getComponent<Efx>()) fx->init();
    }
    // A blow that lands costs at least 1: attack 8 against defence 10 gives 1, not -2.
    const int32_t d = std::max(t_atk - App::base_def_add, 1);
    // The tally takes only the life really lost, so it must come before game_del_hp changes. With
    // 100 life, 95 lost and d = 12, it books 5 and the loss stops at 100, while onHurt still gets
    // 12.
    game->tally.hurt(std::min(d, App::base_hp_add - App::game_del_hp));
    App::game_del_hp = std::min(App::game_del_hp + d, App::base_hp_add);
    game->dealUI();
    if (onHurt) onHurt(d);
    // The loss is capped at full life, so equality is enough to detect the fall.
    if (App::game_del_hp == App::base_hp_add && game->game_is_win == UI_Game::WinType::None) {
        game->game_is_win = UI_Game::WinType::Lose;
        game->counter_win = 0;
        game->tally.fell();
    }
}

void SpRole::makeRelive() {
    can_relive += 1;
    // Two seconds of protection, counted down in fixedUpdate; beAttack ignores blows until it runs
    // out. It is set before roleRelive, so the hero is already protected during that call.
    counter_relive = 2;
    if (UI_Game* game = UI_Game::Instance()) game->roleRelive();
}

void SpRole::makeWuDi(float /*time*/) {
    // No timer in fixedUpdate ends this state; init clears it and hides the picture.
    wudi_state = 1;
    img_wudi->setActive(true);
}

}  // namespace xh
