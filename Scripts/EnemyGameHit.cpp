// An enemy's hit intake: criticals, rage, numbers and the status marks hits leave.
// (Placeholder bodies; the combat layer fills them in.)
#include "Scripts/EnemyGame.h"

namespace xh {

void EnemyGame::addHit(int32_t del_hp, int32_t) {
    enemy_hp -= del_hp;
    if (enemy_hp <= 0) dead();
}
void EnemyGame::bePush(float time) {
    push_index = 1;
    push_time = time;
}
void EnemyGame::addHit_fire(int32_t del_hp) { addHit(del_hp, 0); }
void EnemyGame::addHit_area(int32_t) {}

}  // namespace xh
