/*
 * Turns the CSV texts into the tables the game reads, then starts the screens. init() empties the
 * tables and calls ReadData(), which fills them, has validate() check them and only then hands
 * control to App::init().
 */
#include "Scripts/CsvManager.h"

#include "Scripts/App.h"

namespace xh {

void CsvManager::init() {
    equip_data = {};
    skill_atk_data = {};
    value_data = {};
    for (auto& t : battle_data) t = {};
    for (auto& t : enemy_data) t = {};
    ReadData();
}

void CsvManager::ReadData() {
    loadCsv(skill_atk_data, skill_atk_csv.text, skill_atk_csv.name);
    // Text i fills table i, so battle_data needs at least as many slots as battle_csv has texts;
    // the enemy tables follow the same rule.
    for (size_t i = 0; i < battle_csv.size(); ++i) loadCsv(battle_data[i], battle_csv[i].text, battle_csv[i].name);
    for (size_t i = 0; i < enemy_csv.size(); ++i) loadCsv(enemy_data[i], enemy_csv[i].text, enemy_csv[i].name);
    loadCsv(equip_data, equip_csv.text, equip_csv.name);
    loadCsv(value_data, value_csv.text, value_csv.name);
    // Must come before App::init(): a DataError thrown here leaves ReadData() early, so no screen
    // opens on bad tables.
    validate();
    if (App* app = App::Instance()) app->init();
}

void CsvManager::validate() const {
    // The columns the game reads as numbers; anything else is shown as text.
    requireNumeric(skill_atk_data, {}, {2, 3, 4, 5});
    for (const auto& t : battle_data) requireNumeric(t, {1, 4, 5}, {2, 3});
    for (const auto& t : enemy_data) requireNumeric(t, {1, 2}, {3});
    requireNumeric(equip_data, {2, 3, 4, 5}, {});
    requireNumeric(value_data, {1}, {});
    // Minimum sizes the game indexes into.
    auto need = [](const CsvTable& t, int rows) {
        if (t.rows() < rows)
            throw DataError(t.file + ": has " + std::to_string(t.rows()) + " data rows, the game needs at least " +
                            std::to_string(rows));
    };
    need(skill_atk_data, 44);
    need(value_data, 8);
    // Goes through every slot, not just those a text was loaded into.
    for (const auto& t : enemy_data) need(t, 3);
    for (const auto& t : battle_data) need(t, 1);
}

}  // namespace xh
