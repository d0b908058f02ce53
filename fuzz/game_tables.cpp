// Fuzz entry for the game's own tables under the game's own checks: the shipped tables are
// loaded, the first byte of the input picks one of the nine and the rest replaces its text,
// and the tables go through start-up's loading and every rule the game holds them to. A table
// either passes or is refused with DataError; one that passes has every number the game reads
// inside the range the game stays sound with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Scripts/core/CsvManager.h"
#include "platform/core/World.h"

namespace {

// The table text assets of a manager, in one order.
std::vector<xh::TextAsset*> assetsOf(xh::CsvManager& m) {
    return {&m.skill_atk_csv, &m.battle_csv[0], &m.battle_csv[1], &m.battle_csv[2], &m.enemy_csv[0],
            &m.enemy_csv[1],  &m.enemy_csv[2],  &m.equip_csv,     &m.value_csv};
}

const std::vector<xh::TextAsset>& shipped() {
    static const std::vector<xh::TextAsset> tables = [] {
        std::vector<xh::TextAsset> t;
        for (const char* f : {"skill_atk.csv", "battle0.csv", "battle1.csv", "battle2.csv", "enemy0.csv", "enemy1.csv",
                              "enemy2.csv", "equip.csv", "value.csv"})
            t.push_back(xh::TextAsset::load(std::string(XH_DEFAULT_DATA_DIR) + "/" + f));
        return t;
    }();
    return tables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::vector<xh::TextAsset>& tables = shipped();
    xh::World world(1);
    auto* csv = world.createObject("CsvManager")->addComponent<xh::CsvManager>();
    std::vector<xh::TextAsset*> assets = assetsOf(*csv);
    for (size_t i = 0; i < assets.size(); ++i) *assets[i] = tables[i];
    assets[data[0] % assets.size()]->text.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        csv->ReadData();
    } catch (const xh::DataError&) {
    }
    return 0;
}
