// Battle flow and waves. (Placeholder bodies; the battle layer fills them in.)
#include "Scripts/UI_Game.h"

#include "Scripts/App.h"

namespace xh {

void UI_Game::show() { gameObject().setActive(true); }
void UI_Game::btnClose() { gameObject().setActive(false); }
void UI_Game::fixedUpdate() {}
void UI_Game::dealWin() {}
void UI_Game::cleanGame() {}
void UI_Game::roleRelive() {}
// A refusal goes through App::resultGame(), which records the loss and then opens the end screen.
void UI_Game::gameRelive(bool is_success) {
    if (!is_success)
        if (App* app = App::Instance()) app->resultGame(App::Result_type::Lose);
}
void UI_Game::btnAtk() {}
void UI_Game::btnPause() {}
void UI_Game::dealBattleData(bool) {}
void UI_Game::dealBattleData_wj(bool) {}
void UI_Game::CreateEnemy() {}
Vec3 UI_Game::getRandomPosition() { return {}; }
void UI_Game::addEnemyBorn(int32_t, Vec3) {}
void UI_Game::addGameEnemy(int32_t, Vec3) {}
// Battle 99 is still a story level and 100 the first endless one. UI_End compares with the same
// 100 when it marks a level complete and picks the screen to return to, so the two must change
// together.
bool UI_Game::isEndless() const { return App::game_battle_index >= 100; }
void UI_Game::EnemyAddBullet(EnemyGame&) {}
void UI_Game::BossAddBullet0(EnemyGame&, int32_t) {}
void UI_Game::BossAddBullet1(EnemyGame&, int32_t) {}
void UI_Game::BossAddBullet2(EnemyGame&, int32_t, int32_t) {}
int UI_Game::liveEnemyCount() const { return 0; }
void UI_Game::endlessWaves() {}
void UI_Game::waveTick() {}
GameObject* UI_Game::spawn(const Prefab& prefab, Vec3 pos, float rotationZ, GameObject* layer) {
    GameObject* go = world().instantiate(prefab, pos, rotationZ);
    // A null layer leaves the object where instantiate() put it. A null result is passed on, so
    // callers have to test what they get before using it.
    if (go && layer) go->setParent(layer, false);
    return go;
}
void UI_Game::launchEnemyBullet(const Prefab&, Vec3, float, float, Vec2, int32_t) {}

}  // namespace xh
