// Enemy behaviour. (Placeholder bodies; the battle layer fills them in.)
#include "Scripts/EnemyGame.h"

#include "platform/core/World.h"

namespace xh {

void EnemyGame::init() {}
void EnemyGame::fixedUpdate() {}
void EnemyGame::makeEfxAct(int32_t) {}
void EnemyGame::turnLeft(bool) {}
void EnemyGame::dealHp() {}
void EnemyGame::dealColor(Color) {}
void EnemyGame::makeChongji() {
    chongji_state = 1;
    chongji_time = 0;
}
void EnemyGame::onCollisionStay2D(Collider2D&) {}
void EnemyGame::onTriggerEnter2D(Collider2D&) {}
void EnemyGame::dead() { world().destroy(&gameObject()); }

}  // namespace xh
