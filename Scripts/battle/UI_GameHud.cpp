// The battle's display: the hero's life and soul power, the coins, the timer and the boss's
// life, and the floating numbers and texts over the field.
#include <cstdio>

#include "Scripts/battle/EnemyGame.h"
#include "Scripts/battle/SpNum.h"
#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace xh {

// ---- display --------------------------------------------------------------------------------

void UI_Game::dealUI() {
    int32_t hp = App::base_hp_add - App::game_del_hp;
    txt_get_money->text = std::to_string(App::game_get_money);
    txt_role_hp->text = std::to_string(hp) + "/ " + std::to_string(App::base_hp_add);
    img_hp->fillAmount = static_cast<float>(hp) / static_cast<float>(App::base_hp_add);
    dealUI_map();
}

void UI_Game::dealUI_map() {
    txt_role_mp->text = std::to_string(App::base_use_mp) + "/ " + std::to_string(App::base_mp);
    // A hero without soul power (a value in range) has an empty bar, not 0 / 0.
    img_mp->fillAmount =
        App::base_mp > 0 ? static_cast<float>(App::base_use_mp) / static_cast<float>(App::base_mp) : 0.0f;
}

void UI_Game::dealBossHp(EnemyGame& boss) {
    img_boss_hp->setActive(true);
    game_boss_hp->fillAmount = static_cast<float>(boss.enemy_hp) / static_cast<float>(boss.enemy_max_hp);
}

std::string UI_Game::TimeToString(float time) {
    int t = static_cast<int>(time);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t / 60, t % 60);
    return buf;
}

// ---- labels ---------------------------------------------------------------------------------

Vec3 UI_Game::spreadNumber(Vec3 at, const SpNum::Ink& ink) {
    return num_spread.place(world().time().fixedStepCount(), at, ink);
}

void UI_Game::addGameNum(Vec3 pos, int32_t t_num, int32_t type) {
    sp_num->addNum(spreadNumber(pos + Vec3{0, 0.8f, 0}, sp_num->numInk(t_num, type)), t_num, type);
}

void UI_Game::addGameBigNum(Vec3 pos, int32_t t_num) {
    sp_num->addBigNum(spreadNumber(pos + Vec3{0, 0.8f, 0}, sp_num->bigNumInk(t_num)), t_num);
}

void UI_Game::addGameStr(Vec3 pos, const std::string& t_str, int32_t index) {
    sp_num->addStr(pos + Vec3{0, 1, 0}, t_str, index);
}

void UI_Game::addRoleStr(const std::string& t_str, int32_t index) {
    addGameStr(sp_role->transform().position() + Vec3{0, kRoleStrAbove, 0}, t_str, index);
}

}  // namespace xh
