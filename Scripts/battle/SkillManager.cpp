/*
 * Builds the list of learnt skills from the profile's levels and the skill table; lookups and
 * casts then read that list, so initGame must run before them and again for a changed level to
 * count.
 */
#include "Scripts/battle/SkillManager.h"

#include "Scripts/core/App.h"
#include "Scripts/core/CsvManager.h"
#include "Scripts/core/SkillKinds.h"

namespace xh {

void SkillManager::initGame() {
    game_skill_list.clear();
    for (int32_t i = 0; i < kSkillCount; ++i) {
        int32_t level = App::getSkillLevel(i);
        // Levels count from 1 but table rows from 0: learnt level 3 reads level 2.
        if (level > 0) game_skill_list.push_back(getSkillAtkData(i, level - 1));
    }
}

SkillAll SkillManager::getSkillAtkData(int32_t t_index, int32_t t_level) const {
    SkillAll s;
    s.sk_index = t_index;
    s.sk_level = t_level;
    const CsvManager* csv = CsvManager::Instance();
    // Without the table the index and level are still set, with empty texts and zero values.
    if (!csv) return s;
    const CsvTable& t = csv->skill_atk_data;
    int row = skillRow(t_index, t_level);
    s.skill_name = t.cell(0, row);
    s.skill_info = t.cell(1, row);
    for (int c = 0; c < 4; ++c) s.skill_value[static_cast<size_t>(c)] = cellFloat(t, 2 + c, row);
    return s;
}

// The pointer leads into game_skill_list and dies when initGame rebuilds it.
const SkillAll* SkillManager::getGameSkillByIndex(int32_t t_index) const {
    for (const SkillAll& s : game_skill_list)
        if (s.sk_index == t_index) return &s;
    return nullptr;
}

void SkillManager::castLearnt(SkillTrigger when, UI_Game& game, GameObject* struck) const {
    for (const SkillKind& k : kSkillKinds)
        if (k.trigger == when && k.cast)
            if (const SkillAll* s = getGameSkillByIndex(k.id)) k.cast(game, *s, struck);
}

}  // namespace xh
