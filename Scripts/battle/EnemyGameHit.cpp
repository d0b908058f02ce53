// An enemy's hit intake: criticals, rage, numbers and the status marks hits leave.
#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "platform/core/World.h"

namespace xh {

void EnemyGame::addHit(int32_t del_hp, int32_t is_big) {
    UI_Game* game = UI_Game::Instance();
    if (game && game->game_is_win != UI_Game::WinType::None) return;
    if (chongji_state == 2) return;  // a dashing charger cannot be hurt
    stopResting();

    bool critical = world().random().range(0, 100) < App::base_baoji;
    if (game) game->tally.dealt(critical ? 2 * del_hp : del_hp, enemy_hp);
    enemy_hp -= critical ? 2 * del_hp : del_hp;
    if (enemy_index == EnemyType::Boss && baozou_state == 0 && enemy_hp <= enemy_max_hp / 2) {
        baozou_state = 1;
        enemy_atk *= 2;
    }
    // The number shows the single amount, also for a critical hit.
    if (game) {
        Vec3 at = transform().position();
        if (is_big == 1 || critical)
            game->addGameBigNum(at, del_hp);
        else
            game->addGameNum(at, del_hp, 0);
    }
    if (enemy_hp <= 0) {
        dead();
        return;
    }
    dealHp();
    if (is_big >= 0) {
        dealColor(Color::rgba(255, 0, 0, 255));
        be_hit_.start();
    }
}

void EnemyGame::bePush(float time) {
    stopResting();
    push_.start(time);
}

void EnemyGame::addHit_fire(int32_t del_hp) {
    if (is_fire()) return;
    stopResting();
    fire_.start();
    addHit(del_hp, 0);
}

void EnemyGame::addHit_area(int32_t) {
    if (is_area()) return;
    stopResting();
    area_.start();
}

}  // namespace xh
