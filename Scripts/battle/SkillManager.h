// The learnt skills of the battle in progress, built at each battle start from the profile.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "Scripts/core/SkillKinds.h"
#include "_All/Scripts/SingletonBehaviour.h"

namespace xh {

// One learnt skill at its learnt level.
struct SkillAll {
    int32_t sk_index = 0;  // a SkillId (SkillKinds.h)
    int32_t sk_level = 0;  // zero-based: learnt level - 1
    std::string skill_name;
    std::string skill_info;
    std::array<float, 4> skill_value{};
};

class SkillManager : public SingletonBehaviour<SkillManager> {
public:
    std::vector<SkillAll> game_skill_list;

    void initGame();
    SkillAll getSkillAtkData(int32_t t_index, int32_t t_level) const;
    // The learnt skill with this index, or null.
    const SkillAll* getGameSkillByIndex(int32_t t_index) const;
    // Casts every learnt skill of this trigger, in table order; `struck` for FirstHit.
    void castLearnt(SkillTrigger when, UI_Game& game, GameObject* struck = nullptr) const;
};

}  // namespace xh
