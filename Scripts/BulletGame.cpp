// Projectiles. (Placeholder bodies; the combat layer fills them in.)
#include "Scripts/BulletGame.h"

#include "platform/physics/Collider2D.h"

namespace xh {

void BulletGame::init(bool is_us) {
    can_deal = 0;
    bullet_angle = 0;
    counter_bullet = 0;
    bullet_us = is_us;
    can_deal_efx = 0;
    can_through = 0;
}
void BulletGame::fixedUpdate() {}
void BulletGame::onTriggerEnter2D(Collider2D&) {}
void BulletGame::onTriggerStay2D(Collider2D&) {}
void BulletGame::spend() { can_deal = 1; }

}  // namespace xh
