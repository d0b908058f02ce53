// Projectiles: what a contact does by kind, the spin of kind 11 and the age limit of the
// lingering enemy shots (105, 112).
#include "Scripts/battle/BulletGame.h"

#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SkillManager.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"

namespace xh {

namespace {

SpRole* heroOf(GameObject& body) {
    if (SpRole* role = body.getComponentInParent<SpRole>()) return role;
    UI_Game* game = UI_Game::Instance();
    return game ? game->sp_role.get() : nullptr;
}

// The battle's tally names the shot that is about to hurt the hero.
void noteShot(int32_t index) {
    if (UI_Game* game = UI_Game::Instance()) game->tally.hitBy("shot " + std::to_string(index));
}

}  // namespace

void BulletGame::init(bool is_us) {
    can_deal = 0;
    bullet_angle = 0;
    counter_bullet = 0;
    bullet_us = is_us;
    can_deal_efx = 0;
    can_through = 0;
}

void BulletGame::fixedUpdate() {
    float limit = 0;
    switch (bullet_index) {
        case 11:
            bullet_angle -= 20;
            if (bullet_angle <= -360) bullet_angle = 0;
            img_bullet->transform().setRotation(bullet_angle);
            return;
        case 105:
            limit = 3;
            break;
        case 112:
            limit = 4;
            break;
        default:
            return;
    }
    counter_bullet += world().time().fixedDeltaTime();
    if (counter_bullet >= limit) {
        counter_bullet = 0;
        world().destroy(&gameObject());
    }
}

void BulletGame::onTriggerEnter2D(Collider2D& other) {
    GameObject& x = other.gameObject();
    // Walls take every stray shot but the one kind meant to outlive them; the hit still counts.
    if (bullet_index != 1 && x.compareTag("side")) world().destroy(&gameObject());
    if (can_deal == 1) return;

    if (bullet_us) {
        if (!x.compareTag("enemy_body")) return;
        EnemyGame* enemy = x.getComponentInParent<EnemyGame>();
        if (!enemy) return;
        switch (bullet_index) {
            case 0:
            case 1:
            case 3:
            case 4:
            case 11:
            case 13:
                enemy->addHit(bullet_atk, 0);
                break;
            case 5:
            case 12:
                enemy->addHit(bullet_atk, 1);
                spend();
                break;
            case 10: {
                enemy->addHit(bullet_atk, 0);
                if (can_deal_efx == 1) {
                    can_deal_efx = 0;
                    UI_Game* game = UI_Game::Instance();
                    SkillManager* skills = SkillManager::Instance();
                    if (game && skills) skills->castLearnt(SkillTrigger::FirstHit, *game, &x);
                }
                if (can_through == 0) spend();
                break;
            }
            default:
                break;
        }
        return;
    }

    if (!x.compareTag("role_body")) return;
    if (bullet_index != 102 && bullet_index != 110) return;
    noteShot(bullet_index);
    if (SpRole* hero = heroOf(x)) hero->beAttack(bullet_atk);
    // A dodged or blocked shot is spent all the same.
    if (bullet_index == 102) spend();
}

// The lingering kinds hurt with their whole attack in every step they rest on the hero: they
// are for shots that stay where they land, which the hero walks out of. A shot that flies
// through in a moment carries a kind that hits once.
void BulletGame::onTriggerStay2D(Collider2D& other) {
    if (bullet_us || (bullet_index != 105 && bullet_index != 112)) return;
    GameObject& x = other.gameObject();
    if (!x.compareTag("role_body")) return;
    noteShot(bullet_index);
    if (SpRole* hero = heroOf(x)) hero->beAttack(bullet_atk);
}

void BulletGame::spend() {
    can_deal = 1;
    world().destroy(&gameObject());
}

}  // namespace xh
