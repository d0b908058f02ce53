#include "Scripts/core/CsvManager.h"

#include <algorithm>

#include "Scripts/core/App.h"
#include "Scripts/core/SkillKinds.h"

namespace xh {

namespace {

using Kind = CsvColumn::Kind;

// The columns each table is read by, with the values the game stays sound with. Every shipped
// value lies well inside; a value outside stops start-up naming its cell.

// Battle tables, one row per wave step. Spawn counts are per one-second tick and kind.
const CsvSchema kBattleColumns = {{
                                      {1, "step_time", Kind::Int, 0, 600},
                                      {2, "hp_bs", Kind::Float, 0.1, 100},
                                      {3, "atk_bs", Kind::Float, 0.1, 100},
                                      {4, "add_num0", Kind::Int, 0, 20},
                                      {5, "add_num1", Kind::Int, 0, 20},
                                  },
                                  1,
                                  "a battle has at least one wave step"};
// The story timer: every step must have run when it ends, or the boss's death never wins.
constexpr int kBattleSeconds = 600;
// Enemies one battle may start in all. The physics steps this many crowding bodies well
// inside a fixed step; the shipped battles start about 700.
constexpr int kMaxSpawnsPerBattle = 2000;

// Enemy tables: rows 0 and 1 are the kinds the waves start, row 2 the boss. Life and attack
// are multiplied by the step's hp_bs / atk_bs, which must still fit an integer.
const CsvSchema kEnemyColumns = {{
                                     {1, "en_hp", Kind::Int, 1, 1000000},
                                     {2, "en_atk", Kind::Int, 0, 100000},
                                     {3, "speed", Kind::Float, 0, 20},
                                 },
                                 3,
                                 "two kinds and a boss"};

// Five rows per skill of the skill kinds, row = skill * 5 + level. skill_value0 is a count of
// shots or targets, a size in percent or a soul-power cost, depending on the skill.
const CsvSchema kSkillColumns = {{
                                     {0, "skill_name", Kind::Text},
                                     {1, "skill_info", Kind::Text},
                                     {2, "skill_value0", Kind::Float, 0, 200},
                                     {3, "skill_value1", Kind::Float, 0, 200},
                                     {4, "skill_value2", Kind::Float, 0, 200},
                                     {5, "skill_value3", Kind::Float, 0, 200},
                                 },
                                 kSkillTableMinRows,
                                 "every skill's four offered levels"};

// One row per piece on the equipment screen. max_value must also fit the raised value's
// profile range (checked below).
constexpr int kEquipPieces = 4;
const CsvSchema kEquipColumns = {{
                                     {0, "value_name", Kind::Text},
                                     {1, "equip_name", Kind::Text},
                                     {2, "max_value", Kind::Int, 0, 1000000},
                                     {3, "need_money", Kind::Int, 0, 1000000},
                                     {4, "video_add_num", Kind::Int, 0, 1000},
                                     {5, "value_index", Kind::Int, 0, App::kValueCount - 1},
                                     {6, "info", Kind::Text},
                                     {7, "info_max", Kind::Text},
                                 },
                                 kEquipPieces,
                                 "the pieces of the equipment screen"};

// One row per value index; the starting value must lie in that value's profile range.
const CsvSchema kValueColumns = {{
                                     {0, "value_name", Kind::Text},
                                     {1, "start_value", Kind::Int, -2147483648.0, 2147483647.0},
                                 },
                                 App::kValueCount,
                                 "the hero's eight values"};

void checkBattleTotals(const CsvTable& t) {
    long long seconds = 0, spawns = 0;
    for (int r = 0; r < t.rows(); ++r) {
        const int32_t steps = std::max(cellInt(t, 1, r), 1);  // a step of 0 still lasts one tick
        if (seconds + steps > kBattleSeconds)
            checkRange(t, 1, r, "step_time (the steps so far would outlast the 600 s timer)", steps, 0,
                       static_cast<double>(kBattleSeconds - seconds));
        seconds += steps;
        spawns += static_cast<long long>(steps) * (cellInt(t, 4, r) + cellInt(t, 5, r));
        if (spawns > kMaxSpawnsPerBattle)
            throw DataError(t.file + ":" + std::to_string(CsvTable::lineOf(r)) + ":5: the steps so far start " +
                            std::to_string(spawns) + " enemies, more than the " + std::to_string(kMaxSpawnsPerBattle) +
                            " one battle may hold");
    }
}

}  // namespace

void CsvManager::init() {
    equip_data = {};
    skill_atk_data = {};
    value_data = {};
    for (auto& t : battle_data) t = {};
    for (auto& t : enemy_data) t = {};
    ReadData();
}

void CsvManager::ReadData() {
    loadTableText(skill_atk_data, skill_atk_csv.text, skill_atk_csv.name);
    for (size_t i = 0; i < battle_csv.size(); ++i)
        loadTableText(battle_data[i], battle_csv[i].text, battle_csv[i].name);
    for (size_t i = 0; i < enemy_csv.size(); ++i) loadTableText(enemy_data[i], enemy_csv[i].text, enemy_csv[i].name);
    loadTableText(equip_data, equip_csv.text, equip_csv.name);
    loadTableText(value_data, value_csv.text, value_csv.name);
    // Extra cells are dropped as the format says, but a designer should hear of them (before a
    // shifted cell stops start-up, too).
    for (const CsvTable* t : {&skill_atk_data, &battle_data[0], &battle_data[1], &battle_data[2], &enemy_data[0],
                              &enemy_data[1], &enemy_data[2], &equip_data, &value_data})
        for (const std::string& line : t->dropped) world().log().info(line);
    validate();
    if (App* app = App::Instance()) app->init();
}

void CsvManager::validate() const {
    checkTable(skill_atk_data, kSkillColumns);
    for (const auto& t : battle_data) {
        checkTable(t, kBattleColumns);
        checkBattleTotals(t);
    }
    for (const auto& t : enemy_data) checkTable(t, kEnemyColumns);
    checkTable(value_data, kValueColumns);
    for (int i = 0; i < App::kValueCount; ++i) {
        const Range r = App::valueRange(i);
        checkRange(value_data, 1, i, ("start_value of " + value_data.cell(0, i)).c_str(), cellInt(value_data, 1, i),
                   r.lo, r.hi);
    }
    checkTable(equip_data, kEquipColumns);
    for (int row = 0; row < equip_data.rows(); ++row) {
        const Range r = App::valueRange(cellInt(equip_data, 5, row));
        checkRange(equip_data, 2, row, ("max_value of " + equip_data.cell(0, row)).c_str(), cellInt(equip_data, 2, row),
                   r.lo, r.hi);
    }
}

}  // namespace xh
