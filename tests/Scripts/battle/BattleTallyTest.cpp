// The battle's tally: what it counts and how its figures follow from the counts.
#include <gtest/gtest.h>

#include "Scripts/battle/BattleTally.h"

namespace xh {
namespace {

TEST(BattleTally, CountsBlowsUpToTheLifeTheyMetAndHurtByMinute) {
    BattleTally t;
    t.spawned(0, 30, false);
    t.tick(30, 0);
    t.dealt(12, 30);  // a blow within the life
    t.dealt(50, 18);  // a blow that meets only 18
    t.dealt(-5, 10);  // nothing taken
    t.killed(false);
    t.hitBy("chaser");
    t.hurt(7);
    t.tick(40, 1);  // 70 s in: the second minute
    t.spawned(1, 500, true);
    t.hitBy("shot 102");
    t.hurt(5);
    t.hurt(0);
    t.fell();
    t.tick(10, 1);
    t.killed(true);

    EXPECT_EQ(t.damage_dealt, 30);
    EXPECT_EQ(t.kills, 2);
    EXPECT_EQ(t.damage_taken, 12);
    EXPECT_EQ(t.taken_by_minute, (std::vector<int64_t>{7, 5}));
    ASSERT_EQ(t.falls.size(), 1u);
    EXPECT_FLOAT_EQ(t.falls[0].seconds, 70);
    EXPECT_EQ(t.falls[0].cause, "shot 102");
    ASSERT_EQ(t.steps.size(), 2u);
    EXPECT_FLOAT_EQ(t.steps[0].seconds, 30);
    EXPECT_EQ(t.steps[1].life, 500);
    EXPECT_EQ(t.steps[1].enemies, 1);
    EXPECT_DOUBLE_EQ(t.bossKillSeconds(), 10);
    EXPECT_DOUBLE_EQ(t.damagePerSecond(), 30.0 / 80);
    EXPECT_DOUBLE_EQ(t.takenPerMinute(), 12 * 60.0 / 80);
}

TEST(BattleTally, TheFloorIsCountedOnceWhenTheResultComes) {
    BattleTally t;
    EXPECT_DOUBLE_EQ(t.damagePerSecond(), 0);  // no time, no rate
    EXPECT_DOUBLE_EQ(t.bossKillSeconds(), -1);
    t.end(12);
    t.end(40);  // the result screen shown again keeps the first count
    EXPECT_TRUE(t.ended);
    EXPECT_EQ(t.coins_left, 12);
}

}  // namespace
}  // namespace xh
