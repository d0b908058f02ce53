// The fighter's skills, one row each: where its levels sit in the skill table, when it acts in
// a battle and what it then does. Every count of skills, every loop over them, the skills
// screen's rows and the profile's skill_level keys follow this table; the screen's icons are
// drawn by a table of the same length beside the screen (scene/menus).
//
// Adding a skill: its five rows at the end of skill_atk.csv, a row here (its id next), its cast
// in the battle controller, its icon's drawing, and a test of what it does.
#pragma once
#include <cstdint>
#include <iterator>
#include <string>

namespace xh {

class GameObject;
class UI_Game;
struct SkillAll;

// The skill indexes (sk_index, skill_levelN), in table order.
enum SkillId : int32_t {
    kSplitShot = 0,       // 分影: the basic volley fires at more targets
    kBladeRing = 1,       // 刀阵: a ring of blades where a shot strikes
    kBlast = 2,           // 爆炎: a bomb where a shot strikes
    kSeekingDarts = 3,    // 追魂镖: an aimed volley of darts
    kEightWayBlades = 4,  // 八方刃: a circle volley around the hero
    kThunder = 5,         // 天雷: thunder on random enemies in range
    kSoulLock = 6,        // 锁魂: a lock where a shot strikes
    kPiercing = 7,        // 穿云: the nearest shots of the volley pierce
    kSoulThrift = 8,      // 凝魂: a paid attack costs the skill's value in soul power
};

// When a learnt skill acts.
enum class SkillTrigger : uint8_t {
    Volley,      // shapes the basic volley of every attack (addBullet_Brindle reads it)
    PaidAttack,  // cast after the basic volley of a paid attack that found a target
    FirstHit,    // cast where a shot of a paid basic volley first strikes an enemy
    HeroStart,   // read once, as the hero is set up for the battle
};

// What a cast skill does, given its learnt record; `struck` is the enemy hit (FirstHit only).
using SkillCast = void (*)(UI_Game& game, const SkillAll& skill, GameObject* struck);

// The casts, carried out by the battle controller (UI_GameCombat.cpp).
namespace cast {
void seekingDarts(UI_Game& game, const SkillAll& skill, GameObject* struck);    // addSkill3_bullet
void eightWayBlades(UI_Game& game, const SkillAll& skill, GameObject* struck);  // addSkill4_bullet
void thunder(UI_Game& game, const SkillAll& skill, GameObject* struck);         // addSkill5_efx
void bladeRing(UI_Game& game, const SkillAll& skill, GameObject* struck);       // addSkill1_efx
void blast(UI_Game& game, const SkillAll& skill, GameObject* struck);           // addSkill2_efx
void soulLock(UI_Game& game, const SkillAll& skill, GameObject* struck);        // addSkill6_efx
}  // namespace cast

struct SkillKind {
    SkillId id;        // its place in the table, and its skill index
    const char* name;  // in English, for the code, logs and tests; the shown name is the table's
    SkillTrigger trigger;
    SkillCast cast;  // null for Volley and HeroStart: their readers look the skill up
};

// Casts of one trigger run in table order: after the volley 3, 4, 5; on a first hit 1, 2, 6.
inline constexpr SkillKind kSkillKinds[] = {
    {kSplitShot, "split shot", SkillTrigger::Volley, nullptr},
    {kBladeRing, "blade ring", SkillTrigger::FirstHit, cast::bladeRing},
    {kBlast, "blast", SkillTrigger::FirstHit, cast::blast},
    {kSeekingDarts, "seeking darts", SkillTrigger::PaidAttack, cast::seekingDarts},
    {kEightWayBlades, "eight-way blades", SkillTrigger::PaidAttack, cast::eightWayBlades},
    {kThunder, "thunder", SkillTrigger::PaidAttack, cast::thunder},
    {kSoulLock, "soul lock", SkillTrigger::FirstHit, cast::soulLock},
    {kPiercing, "piercing arrow", SkillTrigger::Volley, nullptr},
    {kSoulThrift, "soul thrift", SkillTrigger::HeroStart, nullptr},
};

inline constexpr int32_t kSkillCount = static_cast<int32_t>(std::size(kSkillKinds));
// Levels the skills screen offers (learnt levels 1 to 4), and the rows each skill keeps in the
// skill table: the offered levels and one reserved row that nothing reads.
inline constexpr int32_t kSkillLevelsOffered = 4;
inline constexpr int32_t kSkillRowsEach = 5;
// Rows the skill table must hold: up to the last skill's last offered level.
inline constexpr int32_t kSkillTableMinRows = (kSkillCount - 1) * kSkillRowsEach + kSkillLevelsOffered;

// The skill table's row of a skill at a zero-based level.
constexpr int32_t skillRow(int32_t skill, int32_t level) {
    return skill * kSkillRowsEach + level;
}

// The names of a skill's pictures (ResManager's res_skill_brindle and res_skill_brindle_open).
inline std::string skillIconName(int32_t skill) {
    return "skill_icon_" + std::to_string(skill);
}
inline std::string skillMarkName(int32_t skill) {
    return "skill_open_" + std::to_string(skill);
}

namespace detail {
constexpr bool skillIdsInOrder() {
    for (int32_t i = 0; i < kSkillCount; ++i)
        if (kSkillKinds[i].id != i) return false;
    return true;
}
}  // namespace detail
static_assert(detail::skillIdsInOrder(), "a skill's row sits at its id");
// That cast skills, and only they, have a cast is checked by the tests: GCC cannot compare a
// function's address with null in a constant expression under UBSan's null checks.

}  // namespace xh
