/*
 * Lays the kinds out in order, zeros first, and leaves the mixing to App::RandomSortList; zero
 * counts add nothing.
 */
#include "Scripts/core/BattleData.h"

#include "Scripts/core/App.h"

namespace xh {

std::vector<int32_t> BattleData::getAddEnemyNum() const {
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < add_num0; ++i) kinds.push_back(0);
    for (int32_t i = 0; i < add_num1; ++i) kinds.push_back(1);
    return App::RandomSortList(kinds);
}

}  // namespace xh
