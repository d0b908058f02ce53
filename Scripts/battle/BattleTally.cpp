/*
 * Adds up a battle's figures from its events. tick() advances the shared clock, seconds, from
 * which boss times, falls and minute buckets are stamped; the rates are worked out from the totals
 * on demand.
 */
#include "Scripts/battle/BattleTally.h"

#include <algorithm>
#include <cmath>

namespace xh {

namespace {

// Grows the vector with zeroed entries to reach the index; a negative index counts as 0. A later
// growth can invalidate the reference.
template <class T>
T& at(std::vector<T>& v, int64_t i) {
    const size_t n = static_cast<size_t>(std::max<int64_t>(i, 0));
    if (v.size() <= n) v.resize(n + 1);
    return v[n];
}

}  // namespace

void BattleTally::tick(float dt, int32_t step) {
    seconds += dt;
    at(steps, step).seconds += dt;
}

void BattleTally::spawned(int32_t step, int32_t life, bool boss) {
    BattleStep& s = at(steps, step);
    s.life += std::max(life, 0);
    ++s.enemies;
    if (boss && boss_on < 0) boss_on = seconds;
}

void BattleTally::dealt(int32_t amount, int32_t life) {
    // Overkill is left out: a blow of 50 on 30 life adds 30.
    damage_dealt += std::clamp(amount, 0, std::max(life, 0));
}

void BattleTally::killed(bool boss) {
    ++kills;
    if (boss && boss_fell < 0) boss_fell = seconds;
}

void BattleTally::hurt(int32_t amount) {
    if (amount <= 0) return;
    damage_taken += amount;
    // Damage at 125 seconds lands in index 2, the third minute.
    at(taken_by_minute, static_cast<int64_t>(std::floor(seconds / 60))) += amount;
}

void BattleTally::fell() {
    falls.push_back({seconds, hitter});
}

void BattleTally::end(int32_t coins_on_floor) {
    // Only the first call counts, so later ones cannot change coins_left.
    if (ended) return;
    ended = true;
    coins_left = coins_on_floor;
}

double BattleTally::damagePerSecond() const {
    return seconds > 0 ? static_cast<double>(damage_dealt) / seconds : 0;
}

double BattleTally::takenPerMinute() const {
    return seconds > 0 ? static_cast<double>(damage_taken) * 60 / seconds : 0;
}

}  // namespace xh
