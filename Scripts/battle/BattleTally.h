// The battle's own tallies: how long it ran, what the hero dealt and took, how each fall came,
// what was picked up and what was left lying. The battle controller keeps the one tally of the
// battle in progress (a new one at each start); the result screen, `state` and the balance
// tools all read it, so they cannot disagree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace xh {

struct BattleFall {
    float seconds = 0;  // battle time of the fall
    std::string cause;  // what dealt the last blow
};

// One wave step: the battle time spent in it and the enemies that came on during it.
struct BattleStep {
    float seconds = 0;
    int64_t life = 0;  // their life at full
    int32_t enemies = 0;
};

struct BattleTally {
    float seconds = 0;         // battle time: the clock runs while the battle is undecided
    int32_t kills = 0;         // enemies defeated, a boss among them
    int64_t damage_dealt = 0;  // life taken from enemies (a blow counts up to the life it met)
    int64_t damage_taken = 0;  // life the hero lost
    int32_t coins = 0;         // coins picked up
    bool ended = false;        // the result has come
    int32_t coins_left = 0;    // coins lying on the floor when it came (lost on a defeat)
    float boss_on = -1;        // battle time the boss came on and fell; -1 not (yet)
    float boss_fell = -1;
    std::vector<BattleFall> falls;
    std::vector<int64_t> taken_by_minute;  // damage taken in each minute of battle time
    std::vector<BattleStep> steps;         // by wave step
    std::string hitter = "?";              // what hurt the hero last

    // One fixed step of an undecided battle in wave step `step`.
    void tick(float dt, int32_t step);
    void spawned(int32_t step, int32_t life, bool boss);
    // A blow of `amount` on an enemy that had `life` left.
    void dealt(int32_t amount, int32_t life);
    void killed(bool boss);
    // What the next hurt comes from (an enemy's kind, a shot), then the life it took.
    void hitBy(std::string what) { hitter = std::move(what); }
    void hurt(int32_t amount);
    void fell();
    void picked(int32_t amount) { coins += amount; }
    void end(int32_t coins_on_floor);

    // Derived figures; a rate over no time is 0.
    double damagePerSecond() const;
    double takenPerMinute() const;
    double bossKillSeconds() const { return boss_on >= 0 && boss_fell >= 0 ? boss_fell - boss_on : -1; }
};

}  // namespace xh
