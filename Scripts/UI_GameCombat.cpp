// The battle controller's attacks, skill casts, display, labels and drops.
// (Placeholder bodies; the combat layer fills them in.)
#include <cstdio>

#include "Scripts/App.h"
#include "Scripts/EnemyGame.h"
#include "Scripts/Efx.h"
#include "Scripts/SkillManager.h"
#include "Scripts/UI_Game.h"

namespace xh {

void UI_Game::makeWarn() {}
void UI_Game::addBullet_Brindle(const SkillAll*, const SkillAll*) {}
void UI_Game::addSkill3_bullet(const SkillAll&) {}
void UI_Game::addSkill4_bullet(const SkillAll&) {}
void UI_Game::addSkill5_efx(const SkillAll&) {}
void UI_Game::addSkill1_efx(const SkillAll&, GameObject*) {}
void UI_Game::addSkill2_efx(const SkillAll&, GameObject*) {}
void UI_Game::addSkill6_efx(const SkillAll&, GameObject*) {}
void UI_Game::dealUI() {}
void UI_Game::dealUI_map() {}
void UI_Game::dealBossHp(EnemyGame&) {}

std::string UI_Game::TimeToString(float time) {
    int t = static_cast<int>(time);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t / 60, t % 60);
    return buf;
}

void UI_Game::addGameNum(Vec3, int32_t, int32_t) {}
void UI_Game::addGameBigNum(Vec3, int32_t) {}
void UI_Game::addGameStr(Vec3, const std::string&, int32_t) {}

void UI_Game::addDead(EnemyGame& t_sp, float t_scale) {
    GameObject* e = spawn(efx_dead, t_sp.transform().position() + Vec3{0, 0.4f, 0}, 0, sp_layer.get());
    if (!e) return;
    e->transform().setLocalScale({t_scale, t_scale, 1});
    if (Efx* fx = e->getComponent<Efx>()) fx->init();
}

void UI_Game::addItem(Vec3, int32_t) {}
void UI_Game::dealPullItem() {}
void UI_Game::dealMoveWide() {}
std::vector<SpInfo> UI_Game::candidates() const { return {}; }
Vec3 UI_Game::firingPoint() const { return {}; }

}  // namespace xh
