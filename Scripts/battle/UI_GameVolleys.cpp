// The enemies' launches: the shooter's aimed shot and the bosses' ring, rain and ring-and-rain.
// They only place and push projectiles; what a projectile does on contact is its own business.
#include <algorithm>
#include <cmath>

#include "Scripts/battle/BulletGame.h"
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "platform/physics/Rigidbody2D.h"

namespace xh {

namespace {

// Direction of something turned by `deg` from straight up.
Vec2 upTurnedBy(float deg) {
    return rotate({0, 1}, deg);
}

// Unsigned angle in degrees between straight up and d; 0 for a vanishing d.
float angleFromUp(Vec2 d) {
    const float len = d.length();
    if (len < 1e-15f) return 0;
    return std::acos(std::clamp(d.y / len, -1.0f, 1.0f)) * kRadToDeg;
}

constexpr float kRainHeight = 12;

}  // namespace

void UI_Game::launchEnemyBullet(const Prefab& t, Vec3 p, float angle, float force, Vec2 dir, int32_t atk) {
    GameObject* go = spawn(t, p, angle, bullet_layer.get());
    if (!go) return;
    if (BulletGame* b = go->getComponent<BulletGame>()) {
        b->init(false);
        b->bullet_atk = atk;
    }
    if (Rigidbody2D* rb = go->getComponent<Rigidbody2D>()) rb->addForce(dir * force, ForceMode::Force);
}

void UI_Game::EnemyAddBullet(EnemyGame& t_enemy) {
    const Vec3 e = t_enemy.transform().position();
    const Vec3 h = sp_role->transform().position();
    const Vec3 from = e + Vec3{0, 0.4f, 0};
    const Vec3 at = h + Vec3{0, 0.4f, 0};
    const float theta = angleFromUp((at - from).xy());
    const float alpha = h.x >= e.x ? -theta : theta;
    launchEnemyBullet(t_enemy.en_bullet, {from.x, from.y, e.z}, alpha, 400, upTurnedBy(alpha), t_enemy.enemy_atk);
}

void UI_Game::BossAddBullet0(EnemyGame& t_enemy, int32_t t_num) {
    const Vec3 p = t_enemy.transform().position() + Vec3{0, 0.5f, 0};
    const int32_t offset = world().random().range(0, 360);
    if (t_num < 1) return;
    const int32_t step = 360 / t_num;
    for (int32_t i = 0; i < t_num; ++i) {
        const float a = static_cast<float>(step * i + offset);
        launchEnemyBullet(t_enemy.en_bullet, p, a, 400, upTurnedBy(a), t_enemy.enemy_atk);
    }
}

void UI_Game::BossAddBullet1(EnemyGame& t_enemy, int32_t t_num) {
    Random& rnd = world().random();
    const float x0 = add_point[0]->transform().position().x;
    const float x1 = add_point[1]->transform().position().x;
    for (int32_t i = 0; i < t_num; ++i) {
        const float x = rnd.range(x0, x1);
        const float force = static_cast<float>(rnd.range(400, 600));
        launchEnemyBullet(t_enemy.en_bullet, {x, kRainHeight, 0}, 180, force, upTurnedBy(180), t_enemy.enemy_atk);
    }
}

void UI_Game::BossAddBullet2(EnemyGame& t_enemy, int32_t t_num, int32_t t_num2) {
    const Vec3 p = t_enemy.transform().position() + Vec3{0, 0.5f, 0};
    const int32_t offset = world().random().range(0, 360);
    if (t_num >= 1) {
        const int32_t step = 360 / t_num;
        for (int32_t i = 0; i < t_num; ++i) {
            const float a = static_cast<float>(step * i + offset);
            // The radial shot keeps its picture upright while it flies outward.
            launchEnemyBullet(t_enemy.en_bullet2, p, 0, 400, upTurnedBy(a), t_enemy.enemy_atk);
        }
    }
    BossAddBullet1(t_enemy, t_num2);
}

}  // namespace xh
