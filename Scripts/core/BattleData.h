// Plain records of the battle in progress: an enemy kind and a wave step.
#pragma once
#include <cstdint>
#include <vector>

namespace xh {

struct EnemyData {
    int32_t en_atk = 0;
    int32_t en_hp = 0;
    float speed = 0;
};

struct BattleData {
    int32_t step_time = 0;
    float hp_bs = 1;
    float atk_bs = 1;
    int32_t add_num0 = 0;
    int32_t add_num1 = 0;

    // The kinds this step starts in one tick: add_num0 zeros and add_num1 ones, shuffled.
    std::vector<int32_t> getAddEnemyNum() const;
};

}  // namespace xh
