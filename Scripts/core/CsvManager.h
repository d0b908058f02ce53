// Loads the nine game tables once at start-up and keeps every cell as text; then hands
// control back to App::init.
#pragma once
#include <array>

#include "Scripts/core/CsvTable.h"
#include "_All/Scripts/SingletonBehaviour.h"
#include "platform/core/TextAsset.h"

namespace xh {

class CsvManager : public SingletonBehaviour<CsvManager> {
public:
    // Text assets, set in the scene.
    TextAsset equip_csv;
    TextAsset skill_atk_csv;
    std::array<TextAsset, 3> battle_csv;
    std::array<TextAsset, 3> enemy_csv;
    TextAsset value_csv;

    CsvTable equip_data;
    CsvTable skill_atk_data;
    std::array<CsvTable, 3> battle_data;
    std::array<CsvTable, 3> enemy_data;
    CsvTable value_data;

    void init();
    // Loads skill, battle 0-2, enemy 0-2, equipment, value tables; then App::init.
    void ReadData();
    // Fails with the first cell a consumer could not parse (file, line, column).
    void validate() const;
};

}  // namespace xh
