// The hero: damage with defence and dodge, the fall, protections, walking and facing, and the
// values copied from the profile at the start.
#include <gtest/gtest.h>

#include "Scripts/battle/SkillManager.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/input/VirtualJoystick.h"
#include "tests/Scripts/battle/BattleFixture.h"

using namespace xh;
using WinType = UI_Game::WinType;

namespace {

// Runs the hero inside a battle that is stepped by hand and reads the outcome from the App values,
// the battle and the figure's animation. A case usually starts a battle, sets the App values it
// depends on, then calls the hero directly or holds the stick and steps. Order matters here:
// startBattle reloads the base values from the profile, so stored preferences are written before
// it and App values after it. Damage is read as life lost, which adds up in App::game_del_hp until
// something resets it.
class HeroTest : public test::BattleFixture {
protected:
    // Effects hang under the hero as children. One already marked for destruction can still be in
    // that list, so it is left out of the count.
    int hitEffects() {
        int n = 0;
        for (Transform* t : hero().transform().children())
            if (auto* fx = t->gameObject().getComponent<Efx>(); fx && !t->gameObject().isDestroying()) ++n;
        return n;
    }
    SkeletonAnimation& anim() { return *hero().sp_efx; }
};

// The loss is the attack less the defence, raised to 1 when that gives less: 35 against 10 costs
// 25, while 10 against 10 and 3 against 10 both cost 1.
TEST_F(HeroTest, EveryHitThatLandsCostsTheAttackBeyondDefenceAndAtLeastOne) {
    startBattle(0);
    plainHero();
    struct Case {
        int atk, def, loss;
    };
    for (Case c : {Case{11, 10, 1}, Case{10, 10, 1}, Case{3, 10, 1}, Case{0, 0, 1}, Case{35, 10, 25}}) {
        // Losses add up across hits, so without this reset the second case would read 2 instead of
        // 1.
        App::game_del_hp = 0;
        App::base_def_add = c.def;
        hero().beAttack(c.atk);
        EXPECT_EQ(App::game_del_hp, c.loss) << c.atk << " against " << c.def;
    }
}

TEST_F(HeroTest, LifeStopsAtZeroAndTheFallIsDeclaredOnce) {
    startBattle(0);
    plainHero();
    // Leaves 5 life, so the hit of 80 overshoots by far and the loss has to stop exactly at the
    // full life.
    App::game_del_hp = App::base_hp_add - 5;
    hero().beAttack(80);
    EXPECT_EQ(App::game_del_hp, App::base_hp_add);
    EXPECT_EQ(battle().game_is_win, WinType::Lose);
    // A marker value: if a second hit declared the fall again and restarted the counter, 0.5 would
    // be gone.
    battle().counter_win = 0.5f;
    hero().beAttack(80);
    EXPECT_EQ(battle().counter_win, 0.5f) << "hits after the fall change nothing";
    EXPECT_EQ(App::game_del_hp, App::base_hp_add);
}

TEST_F(HeroTest, DodgeAndProtectionsTurnHitsAway) {
    startBattle(0);
    plainHero();
    // Every hit dodged: a yellow "闪避", no damage, no hit effect.
    App::base_shanbi = 100;
    for (int i = 0; i < 20; ++i) hero().beAttack(50);
    EXPECT_EQ(App::game_del_hp, 0);
    EXPECT_EQ(hitEffects(), 0);
    // None dodged: each hit lands with its effect, above the hero, turned and enlarged.
    App::base_shanbi = 0;
    for (int i = 0; i < 20; ++i) hero().beAttack(2);
    EXPECT_EQ(App::game_del_hp, 40);
    ASSERT_EQ(hitEffects(), 20);
    // The newest effect is taken to be the last child; the count asserted above guarantees there
    // is one.
    Transform& fx = *hero().transform().children().back();
    EXPECT_EQ(fx.localPosition(), (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(fx.localScale(), (Vec3{1.3f, 1.3f, 1.3f}));
    step(stepsFor(0.5f));
    EXPECT_EQ(hitEffects(), 0) << "the hit effect plays once and goes";

    // Revived: two seconds in which nothing lands, not even a dodge roll.
    App::base_shanbi = 50;
    // The loss stood at 40 before this call. Reading 0 after the hits below shows both that
    // reviving gave the life back and that none of them landed.
    hero().makeRelive();
    for (int i = 0; i < 20; ++i) hero().beAttack(50);
    EXPECT_EQ(App::game_del_hp, 0);
    EXPECT_EQ(hitEffects(), 0);
    // One step beyond two seconds, so the protection is over even if the summed step times fall
    // slightly short.
    step(stepsFor(2) + 1);
    App::base_shanbi = 0;
    hero().beAttack(3);
    EXPECT_EQ(App::game_del_hp, 3);
    // Invulnerable: until the next battle.
    hero().makeWuDi(0);
    EXPECT_TRUE(hero().img_wudi->activeSelf());
    hero().beAttack(30);
    EXPECT_EQ(App::game_del_hp, 3);
    startBattle(0);
    EXPECT_FALSE(hero().img_wudi->activeSelf());
    plainHero();
    hero().beAttack(3);
    // A loss of 3 and not 6: the count has begun again from 0 since the hit before the restart.
    EXPECT_EQ(App::game_del_hp, 3);
}

TEST_F(HeroTest, TheRevivedHeroBlinksWhileItIsProtected) {
    startBattle(0);
    step();
    EXPECT_FALSE(hero().isBlinking());
    hero().makeRelive();
    int faint = 0, solid = 0, changes = 0, steps = 0;
    bool was = false;
    // The limit of 500 steps ends the loop with a failed check, instead of a hang, if the
    // protection never runs out.
    while (hero().isInvulnerable() && steps < 500) {
        step();
        ++steps;
        const bool now = hero().isBlinking();
        (now ? faint : solid) += 1;
        // Counts switches in both directions, so one blink on and off again adds 2.
        changes += now != was;
        was = now;
    }
    EXPECT_NEAR(steps, stepsFor(2), 1);
    EXPECT_GT(faint, steps / 3);
    EXPECT_GT(solid, steps / 3);
    EXPECT_GE(changes, 15) << "blinks, about ten times a second";
    step();
    EXPECT_FALSE(hero().isBlinking()) << "solid again once the protection is over";
}

// The speed is a tenth of the stored value, held to at most 6: 45 walks at 4.5 and 80 at 6. How
// far the stick is pushed does not matter, since 0.05 walks as fast as 1.
TEST_F(HeroTest, WalksAtItsSpeedWhereverTheStickPointsAndFacesTheWay) {
    struct Case {
        int speed_value;
        Vec2 stick;
        float speed;  // units per second
    };
    const Case cases[] = {
        {30, {1, 0}, 3}, {30, {0.05f, 0}, 3}, {80, {-1, 0}, 6}, {60, {0, 1}, 6}, {45, {0.6f, 0.8f}, 4.5f}};
    for (const Case& c : cases) {
        prefs->setInt("value_game6", c.speed_value);
        startBattle(0);
        VirtualJoystick& stick = *hero().joysk;
        stick.setOverride(c.stick.x, c.stick.y);
        // Fifty steps make one second, and the battle starts the hero at the origin, so its
        // position equals direction times speed. For the stick at (0.6, 0.8) and speed 4.5 that is
        // (2.7, 3.6).
        step(50);
        const Vec2 dir = c.stick.normalized();
        const Vec2 at = hero().transform().position().xy();
        EXPECT_NEAR(at.x, dir.x * c.speed, 0.02f) << c.speed_value;
        EXPECT_NEAR(at.y, dir.y * c.speed, 0.02f) << c.speed_value;
        EXPECT_EQ(anim().currentClip(), "xz");
        // A stick with no sideways part, as in the straight-up case, counts as facing right.
        EXPECT_EQ(anim().flipX, !(c.stick.x < 0)) << "art faces left; right is flipped";
        stick.clearOverride();
        step();
        EXPECT_EQ(anim().currentClip(), "dj");
    }
}

TEST_F(HeroTest, StandsIdleOnceTheBattleIsDecided) {
    startBattle(0);
    // The stick stays held to the end of the test, so nothing but the decided battle can bring the
    // hero to a stop.
    hero().joysk->setOverride(1, 0);
    step(10);
    const Vec3 at = hero().transform().position();
    battle().game_is_win = WinType::Win;
    step(10);
    EXPECT_EQ(hero().transform().position(), at);
    EXPECT_EQ(anim().currentClip(), "dj");
}

TEST_F(HeroTest, EachBattleStartsAtTheOriginFacingRightWithTheProfilesValues) {
    // Stored values are used; the others start from value.csv.
    prefs->setInt("value_game0", 321);
    prefs->setInt("value_game3", 7);
    prefs->setInt("value_game4", 13);  // dodge, unlike the critical hit's start
    prefs->setInt("skill_level8", 2);  // 凝魂 level 2 sets the cost of an attack
    startBattle(0);
    // Spoils the first battle's state on purpose: the hero ends up away from the origin, turned
    // left and under protection, and the second start must undo it all.
    hero().joysk->setOverride(-1, -1);
    step(40);
    hero().makeRelive();
    startBattle(1);
    EXPECT_EQ(hero().transform().position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(hero().can_relive, 0);
    EXPECT_FALSE(hero().isInvulnerable());
    EXPECT_TRUE(anim().flipX);
    EXPECT_EQ(App::base_hp_add, 321);
    EXPECT_EQ(App::base_def_add, 7);
    EXPECT_EQ(App::base_atk_add, startValue(2));
    EXPECT_EQ(App::base_shanbi, 13);
    EXPECT_EQ(App::base_baoji, startValue(5));
    // skill_atk.csv: five rows per skill, by level; the main value of 凝魂's second row.
    const int cost = cellInt(tables().skill_atk_data, 2, 8 * 5 + 1);
    EXPECT_NE(cost, 5) << "the skill must change the cost of 5 for this to show";
    EXPECT_EQ(App::game_use_mp, cost);
}

TEST_F(HeroTest, AnAttackIsPaidOnlyWhenTheSoulPowerCoversIt) {
    startBattle(0);
    struct Case {
        int mp, cost, paid;
    };
    // Having exactly the cost is enough, and a cost of 0 is paid even from 0.
    for (Case c : {Case{5, 5, 1}, Case{4, 5, 0}, Case{0, 0, 1}}) {
        App::base_use_mp = c.mp;
        App::game_use_mp = c.cost;
        hero().makeAttack();
        EXPECT_EQ(App::can_make_skill, c.paid) << c.mp << " for " << c.cost;
    }
    battle().game_is_win = WinType::Lose;
    // makeAttack writes 0 or 1 here in the cases above, so a 7 that survives shows it returned
    // without deciding anything.
    App::can_make_skill = 7;
    hero().makeAttack();
    EXPECT_EQ(App::can_make_skill, 7) << "no attack once the battle is decided";
}

}  // namespace
