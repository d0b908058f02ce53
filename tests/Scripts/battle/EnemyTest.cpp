// Enemy behaviour: the distance each kind acts at, the charger's wind-up and dash, the
// shooter's pause, boss volleys and rage, contact damage and its cool-down, and dying.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/battle/BulletGame.h"
#include "platform/anim/SkeletonAnimation.h"
#include "scene/battle/CombatPrefabs.h"
#include "tests/Scripts/battle/BattleFixture.h"

using namespace xh;

namespace {

// Helpers on top of the battle fixture. They keep no state: every call reads the bullet layer
// afresh, so a test sees the shots as they are at that moment. The tests then place an enemy, run
// fixed steps and compare positions, timers and life lost.
class EnemyTest : public test::BattleFixture {
protected:
    // A projectile that flies and touches nothing, to watch launches by.
    static Prefab inertShot() {
        Prefab p;
        p.name = "test_shot";
        p.build = [](World& w) {
            GameObject* go = w.createObject("test_shot");
            go->setTag("bullet");
            go->addComponent<Rigidbody2D>();
            go->addComponent<CircleCollider2D>(0.1f)->setLayer(layers::kEnemyShot, 0);
            // The template starts with bullet_us true, so a test that finds it false on a launched
            // shot knows that the launch itself set it.
            go->addComponent<BulletGame>()->bullet_us = true;
            return go;
        };
        return p;
    }
    // Returns live shots in the order of the layer's children. Tests lean on that order, taking
    // the first entries of a mixed volley as its ring and the rest as its rain. The pointers are
    // good only until the shots are destroyed.
    std::vector<BulletGame*> shots() {
        std::vector<BulletGame*> out;
        for (Transform* t : battle().bullet_layer->transform().children())
            if (auto* b = t->gameObject().getComponent<BulletGame>(); b && !t->gameObject().isDestroying())
                out.push_back(b);
        return out;
    }
    void clearShots() {
        // shots() hands back its own vector, so destroying objects here does not disturb the walk.
        // The flush removes them at once, and the next count starts from zero.
        for (BulletGame* b : shots()) world.destroy(&b->gameObject());
        world.flushDestroyed();
    }
    static float angleOf(const BulletGame* b) {
        // fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: -90
        // becomes 270, and 450 becomes 90.
        float a = std::fmod(b->transform().rotation(), 360.0f);
        return a < 0 ? a + 360 : a;
    }
    static Vec2 velocity(const BulletGame* b) { return b->getComponent<Rigidbody2D>()->velocity(); }
    // True only when both the solid capsule and the box on en_body are on; a false result means at
    // least one is off, not necessarily both.
    bool collidersOn(EnemyGame* e) {
        return e->getComponent<CapsuleCollider2D>()->enabled() && e->en_body->getComponent<BoxCollider2D>()->enabled();
    }
};

// What a kind does at a distance from the hero, in one step: all comparisons are strict.
struct Reach {
    const char* what;
    int battle, kind;
    float distance;
    // The values met here are 0 for an enemy free to act, 2 for the pause after a shot or volley,
    // and 20 for a charger that has begun its attack.
    int in_attack;  // after the step
    bool moves;     // closer to the hero
};

class ReachTest : public EnemyTest, public ::testing::WithParamInterface<Reach> {};

// The hero stands at the origin, so the enemy's x is its distance. One step is enough, since the
// choice between acting and walking is made in it.
TEST_P(ReachTest, ActsOnlyInsideItsDistance) {
    const Reach& c = GetParam();
    startBattle(c.battle);
    EnemyGame* e = place(c.kind, {c.distance, 0});
    step();
    EXPECT_EQ(e->in_attack_state(), c.in_attack) << c.what;
    const float x = e->transform().position().x;
    if (c.moves)
        EXPECT_LT(x, c.distance) << c.what;
    else
        EXPECT_FLOAT_EQ(x, c.distance) << c.what;
}

// Each limit is tried just inside and exactly on it, where the enemy must count as outside. The
// ambusher is the reverse of the others: it moves inside its limit and stays still outside. The
// chaser has no limit, hence the 20.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReachTest,
    ::testing::Values(Reach{"shooter inside", 1, 1, 4.99f, 2, false}, Reach{"shooter at 5", 1, 1, 5.0f, 0, true},
                      Reach{"charger inside", 1, 0, 4.99f, 20, false}, Reach{"charger at 5", 1, 0, 5.0f, 0, true},
                      Reach{"boss inside", 0, 50, 6.99f, 2, false}, Reach{"boss at 7", 0, 50, 7.0f, 0, true},
                      Reach{"ambusher inside", 2, 0, 2.99f, 0, true}, Reach{"ambusher at 3", 2, 0, 3.0f, 0, false},
                      Reach{"chaser far away", 0, 0, 20.0f, 0, true}));

TEST_F(EnemyTest, TheAmbusherIsHiddenAndHarmlessUntilTheHeroComesWithinThree) {
    startBattle(2);
    EnemyGame* e = place(0, {3.5f, 0});
    EXPECT_FALSE(e->en_canvas->activeSelf());
    step(20);
    EXPECT_FALSE(e->can_be_attack);
    EXPECT_FALSE(collidersOn(e));
    EXPECT_FLOAT_EQ(e->transform().position().x, 3.5f) << "it waits";
    EXPECT_EQ(e->sp_efx->currentClip(), "dj");
    // From 3.5 to 0.6 leaves 2.9, just inside the limit of 3; the later move to -5 opens the gap
    // to 8.5.
    hero().getComponent<Rigidbody2D>()->teleport({0.6f, 0});
    step();
    EXPECT_TRUE(e->can_be_attack);
    EXPECT_TRUE(collidersOn(e));
    EXPECT_TRUE(e->en_canvas->activeSelf());
    EXPECT_EQ(e->sp_efx->currentClip(), "xz");
    hero().getComponent<Rigidbody2D>()->teleport({-5, 0});
    step();
    EXPECT_FALSE(e->can_be_attack) << "hides again as soon as the hero is away";
    EXPECT_FALSE(e->en_canvas->activeSelf());
}

TEST_F(EnemyTest, TheChargerWindsUpTwoSecondsThenDashesTenUnitsTheWayItFirstAimed) {
    startBattle(1);
    EnemyGame* e = place(0, {4, 0});
    step();
    ASSERT_EQ(e->chongji(), 1);
    // The direction is the hero's position minus the charger's, 0 - 4 = -4, kept at full length
    // and not normalised.
    EXPECT_EQ(e->chargeDirection(), (Vec3{-4, 0, 0}));
    GameObject* marker = nullptr;
    for (Transform* t : battle().hun_layer->transform().children())
        if (t->gameObject().compareTag("toward")) marker = &t->gameObject();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_EQ(marker->transform().position().xy(), (Vec2{4, 0}));
    EXPECT_NEAR(marker->transform().up().x, -1, 1e-5f) << "the marker points along the dash";
    // The hero steps aside; the aim stays.
    hero().getComponent<Rigidbody2D>()->teleport({0, 3});
    // Starts at one because the step that began the wind-up is already part of it. The cap of 500
    // makes a charger that never launches fail the test instead of hanging it.
    int windup = 1;
    while (e->chongji() == 1 && windup < 500) {
        EXPECT_FLOAT_EQ(e->transform().position().x, 4) << "stands still while winding up";
        step();
        ++windup;
    }
    EXPECT_NEAR(windup, stepsFor(2), 1);
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(e->getComponent<CapsuleCollider2D>()->enabled()) << "passes through while dashing";
    EXPECT_EQ(e->sp_efx->currentClip(), "gj");
    int dash = 1;
    while (e->chongji() == 2 && dash < 500) {
        step();
        ++dash;
    }
    EXPECT_NEAR(dash, stepsFor(1), 1);
    const Vec3 end = e->transform().position();
    // Ten units in one second is 0.2 per step of 0.02 s, so the slack of 0.25 forgives one step
    // more or less.
    EXPECT_NEAR(end.x, 4 - 10, 0.25f);
    // The hero now stands at y 3, so an end at y 0 shows that the dash did not aim again.
    EXPECT_NEAR(end.y, 0, 1e-4f);
    EXPECT_EQ(e->in_attack_state(), 0);
    EXPECT_TRUE(e->getComponent<CapsuleCollider2D>()->enabled());
}

TEST_F(EnemyTest, TheChargersDashHitsTheHeroItPassesThroughOnce) {
    startBattle(1);
    plainHero();
    EnemyGame* e = place(0, {4, 0.1f});
    step();
    while (e->chongji() != 0) step();
    EXPECT_EQ(App::game_del_hp, e->enemy_atk) << "one hit, and no contact damage while dashing";
    EXPECT_EQ(e->enemy_atk, 8);
}

TEST_F(EnemyTest, TheShooterPausesTwoSecondsAfterEachShot) {
    startBattle(1);
    EnemyGame* e = place(1, {4, 0});
    e->en_bullet = inertShot();
    step();
    ASSERT_EQ(shots().size(), 1u);
    EXPECT_EQ(e->in_attack_state(), 2);
    int n = 1;
    // The loop ends on the step that frees the shooter, and that step fires nothing: the count
    // must still be one, and the second shot comes a step later.
    while (e->in_attack_state() == 2 && n < 500) {
        step();
        ++n;
    }
    EXPECT_NEAR(n, stepsFor(2), 1);
    EXPECT_EQ(shots().size(), 1u);
    step();
    EXPECT_EQ(shots().size(), 2u) << "free again: the next shot";
    EXPECT_EQ(e->in_attack_state(), 2);
}

TEST_F(EnemyTest, TheAimedShotGoesWhereTheHeroWas) {
    startBattle(1);
    EnemyGame* e = place(1, {3, 4});
    e->en_bullet = inertShot();
    e->enemy_atk = 13;
    struct Case {
        Vec2 enemy;
        float angle;
        Vec2 dir;
    };
    // Angles run anticlockwise from straight up. From {3, 4} the way to the hero is (-0.6, -0.8),
    // and atan2(0.6, -0.8) is 143.13 degrees.
    for (Case c : {Case{{3, 4}, 143.130102f, {-0.6f, -0.8f}}, Case{{-3, 4}, 216.869898f, {0.6f, -0.8f}},
                   Case{{0, 4}, 180, {0, -1}}, Case{{0, -4}, 0, {0, 1}}}) {
        clearShots();
        e->getComponent<Rigidbody2D>()->teleport(c.enemy);
        battle().EnemyAddBullet(*e);
        ASSERT_EQ(shots().size(), 1u);
        // Held from before the step, because an enemy standing within 5 may fire a shot of its own
        // during it.
        BulletGame* b = shots()[0];
        EXPECT_NEAR(angleOf(b), c.angle, 1e-3f);
        // The shot starts 0.4 above the enemy, but its angle is taken between the two positions
        // without that lift; measured from {3, 4.4} it would be about 145.7 instead of 143.13.
        EXPECT_EQ(b->transform().position().xy(), (c.enemy + Vec2{0, 0.4f}));
        EXPECT_FALSE(b->bullet_us);
        EXPECT_EQ(b->bullet_atk, 13);
        // The push becomes speed only when physics runs, so velocity is read after a step: 400 x
        // 0.02 s / 1 = 8.
        step();
        const Vec2 v = velocity(b);
        EXPECT_NEAR(v.x, c.dir.x * 8, 1e-3f) << "400 for one step on a body of mass 1";
        EXPECT_NEAR(v.y, c.dir.y * 8, 1e-3f);
    }
    // Without a projectile template the shooter fires nothing and still pauses.
    clearShots();
    e->en_bullet = {};
    e->getComponent<Rigidbody2D>()->teleport({2, 0});
    step();
    EXPECT_TRUE(shots().empty());
    EXPECT_EQ(e->in_attack_state(), 2);
}

TEST_F(EnemyTest, BossVolleysRingRainAndBoth) {
    startBattle(2);
    EnemyGame* boss = place(52, {6, -2});
    boss->en_bullet = inertShot();
    boss->en_bullet2 = inertShot();
    const Vec3 ringAt = boss->transform().position() + Vec3{0, 0.5f, 0};
    const float x0 = battle().add_point[0]->transform().position().x;
    const float x1 = battle().add_point[1]->transform().position().x;
    auto ringAngles = [&](const std::vector<BulletGame*>& ring) {
        std::vector<float> a;
        for (BulletGame* b : ring) a.push_back(angleOf(b));
        return a;
    };
    // Ring of 7: equal gaps of 51 degrees from a random start, so the last gap is 54.
    clearShots();
    // 360 / 7 is cut to the whole number 51; six such gaps make 306 and leave 54 to close the
    // circle.
    battle().BossAddBullet0(*boss, 7);
    std::vector<BulletGame*> ring = shots();
    ASSERT_EQ(ring.size(), 7u);
    std::vector<float> a = ringAngles(ring);
    // Later shots can pass 360 and start again from zero, hence the added turn: from 300 the third
    // shot lies at 42, and 42 - 300 + 360 = 102, two gaps of 51.
    for (size_t i = 1; i < a.size(); ++i) EXPECT_NEAR(std::fmod(a[i] - a[0] + 360, 360), 51.0f * i, 1e-3f);
    for (BulletGame* b : ring) EXPECT_EQ(b->transform().position(), ringAt);
    clearShots();
    battle().BossAddBullet0(*boss, 7);
    EXPECT_NE(ringAngles(shots())[0], a[0]) << "each volley turns by its own offset (this seed)";
    clearShots();
    battle().BossAddBullet0(*boss, 0);
    EXPECT_TRUE(shots().empty());

    // Rain: from height 12 between the spawn corners' x, straight down, each pushed differently.
    clearShots();
    battle().BossAddBullet1(*boss, 15);
    std::vector<BulletGame*> rain = shots();
    ASSERT_EQ(rain.size(), 15u);
    step();
    // Both start beyond any expected speed, so the first shot replaces them. Falling shots have
    // negative y velocity, hence the minus signs below.
    float slowest = 1e9f, fastest = 0;
    for (BulletGame* b : rain) {
        EXPECT_NEAR(angleOf(b), 180, 1e-3f);
        const Vec2 v = velocity(b);
        EXPECT_NEAR(v.x, 0, 1e-3f);
        EXPECT_LT(v.y, 0);
        slowest = std::min(slowest, -v.y);
        fastest = std::max(fastest, -v.y);
    }
    EXPECT_GE(slowest, 8 - 1e-3f);
    EXPECT_LT(fastest, 12);
    EXPECT_GT(fastest - slowest, 0.1f);
    clearShots();
    // A large volley samples the width well. No step is run, so every shot is still at its
    // starting height.
    battle().BossAddBullet1(*boss, 200);
    for (BulletGame* b : shots()) {
        const Vec3 p = b->transform().position();
        EXPECT_EQ(p.y, 12);
        EXPECT_EQ(p.z, 0);
        EXPECT_GE(p.x, x0);
        EXPECT_LE(p.x, x1);
    }

    // Both: the radial shots stay upright but fly outward along the ring.
    clearShots();
    battle().BossAddBullet2(*boss, 6, 10);
    std::vector<BulletGame*> both = shots();
    ASSERT_EQ(both.size(), 16u);
    for (size_t i = 6; i < 16; ++i) EXPECT_EQ(both[i]->transform().position().y, 12);
    step();
    std::vector<float> headings;
    for (size_t i = 0; i < 6; ++i) {
        // Upright shots that still fly apart show that the push follows the ring's direction, not
        // the shot's own rotation.
        EXPECT_EQ(both[i]->transform().rotation(), 0);
        const Vec2 v = velocity(both[i]);
        EXPECT_NEAR(v.length(), 8, 1e-3f);
        headings.push_back(std::atan2(-v.x, v.y) * kRadToDeg);
    }
    // atan2 gives -180 to 180, so a difference may be negative. Headings of 170 and then -130
    // differ by -300; adding 720 gives 420, which fmod brings to 60.
    for (size_t i = 1; i < 6; ++i) EXPECT_NEAR(std::fmod(headings[i] - headings[0] + 720, 360), 60.0f * i, 1e-2f);
}

TEST_F(EnemyTest, TheBossEnragesAtHalfLifeAndFightsHarderFromThen) {
    startBattle(0);
    App::base_baoji = 0;
    EnemyGame* boss = place(50, {5, 0});  // pattern 0, the ring
    boss->en_bullet = inertShot();
    ASSERT_EQ(boss->enemy_max_hp, 1000) << "a boss has 1000 in debug";
    const int atk = boss->enemy_atk;
    step();
    EXPECT_EQ(shots().size(), 6u);
    for (BulletGame* b : shots()) EXPECT_EQ(b->bullet_atk, atk);
    // The step that fires the volley also counts down, so one step is already gone from the two
    // seconds.
    EXPECT_NEAR(boss->delayLeft(), 2 - Time::kFixedDeltaTime, 1e-5f);
    // Half of 1000 is 500: this blow leaves 501, one above the mark, and the next point lands on
    // it.
    boss->addHit(499, 0);
    EXPECT_FALSE(boss->enraged());
    boss->addHit(1, 0);
    EXPECT_TRUE(boss->enraged()) << "at exactly half";
    EXPECT_EQ(boss->enemy_atk, 2 * atk);
    for (BulletGame* b : shots()) EXPECT_EQ(b->bullet_atk, atk) << "shots in flight keep theirs";
    clearShots();
    while (boss->in_attack_state() == 2) step();
    // Forty steps are 0.8 s, shorter than the enraged pause of one second, so only one volley fits
    // and the count of 12 is exact.
    step(40);  // the attack clip ends; the next volley
    ASSERT_EQ(shots().size(), 12u);
    for (BulletGame* b : shots()) EXPECT_EQ(b->bullet_atk, 2 * atk);
    EXPECT_LE(boss->delayLeft(), 1.0f) << "the pause after a volley is one second now";
}

TEST_F(EnemyTest, ContactHurtsAtMostOncePerSecondPerEnemy) {
    startBattle(0);
    plainHero();
    // Two chasers pressed against the hero from both sides.
    EnemyGame* a = place(0, {0.55f, 0});
    EnemyGame* b = place(0, {-0.55f, 0});
    const int atk = a->enemy_atk;
    step();
    EXPECT_EQ(App::game_del_hp, 2 * atk) << "each touching enemy hits";
    EXPECT_TRUE(a->contactCooling());
    EXPECT_TRUE(b->contactCooling());
    int steps = 1;
    while (App::game_del_hp == 2 * atk && steps < 500) {
        step();
        ++steps;
    }
    EXPECT_EQ(App::game_del_hp, 4 * atk);
    // The first hit falls on step 1 and the next 50 steps later, on step 51. The loop stops at the
    // first change, so reaching 4 * atk also shows that both enemies hit again in the same step.
    EXPECT_NEAR(steps, stepsFor(1) + 1, 1) << "the next hits come a second later";

    // An enemy whose boss_index is outside 0..2 never hurts by contact.
    App::game_del_hp = 0;
    // The two values lie just outside either end of the range. Three seconds outlast any cool-down
    // left from the last hits, so it cannot be what keeps the life loss at zero.
    a->boss_index = -1;
    b->boss_index = 3;
    step(stepsFor(3));
    EXPECT_EQ(App::game_del_hp, 0);
}

TEST_F(EnemyTest, ABossThatTouchesTheHeroStopsForASecond) {
    startBattle(0);
    plainHero();
    EnemyGame* boss = place(50, {6, 0});
    boss->en_bullet = inertShot();
    step();
    ASSERT_EQ(boss->in_attack_state(), 2) << "its volley's pause";
    ASSERT_EQ(App::game_del_hp, 0);
    // The hero walks into it.
    hero().getComponent<Rigidbody2D>()->teleport({6 - 0.9f, 0});
    step();
    ASSERT_GT(App::game_del_hp, 0);
    EXPECT_EQ(boss->in_attack_state(), 2);
    // Contact overwrites the nearly two seconds still left rather than adding to them, and this
    // step takes nothing off the new value, unlike the step that fires a volley.
    EXPECT_FLOAT_EQ(boss->delayLeft(), 1.0f) << "the pause left becomes one second";
}

TEST_F(EnemyTest, DyingLeavesOneDeathEffectAndTheBossFlag) {
    startBattle(1);
    App::base_baoji = 0;
    EnemyGame* wolf = place(0, {9, 9});
    step();
    // The charger has its marker after its first step, even this far from the hero, so there is
    // one to lose when it dies.
    size_t markers = static_cast<size_t>(tagged(battle().hun_layer, "toward"));
    ASSERT_EQ(markers, 1u);
    // Two blows in one step: the second finds the wolf already dying.
    wolf->addHit(wolf->enemy_hp, 0);
    wolf->addHit(5, 0);
    EXPECT_EQ(effects(battle().sp_layer, "efx_dead").size(), 1u);
    EXPECT_EQ(battle().liveEnemyCount(), 0);
    step();
    EXPECT_EQ(tagged(battle().hun_layer, "toward"), 0) << "its marker goes with it";
    // An ordinary death leaves the flag at -1; only the boss's sets it to 1, and that within the
    // blow itself, before any step.
    EXPECT_EQ(battle().boss_is_dead, -1);

    EnemyGame* boss = place(51, {-9, 9});
    EXPECT_TRUE(battle().img_boss_hp->activeSelf());
    boss->addHit(boss->enemy_hp, 0);
    EXPECT_EQ(battle().boss_is_dead, 1);
    EXPECT_FALSE(battle().img_boss_hp->activeSelf());
    std::vector<Efx*> deaths = effects(battle().sp_layer, "efx_dead");
    ASSERT_EQ(deaths.size(), 2u);
    // Effects come in order of creation: the wolf's first at normal size, then the boss's at three
    // times that.
    EXPECT_EQ(deaths[1]->transform().localScale(), (Vec3{3, 3, 1}));
    EXPECT_EQ(deaths[0]->transform().localScale(), (Vec3{1, 1, 1}));
}

TEST_F(EnemyTest, StatusMarksRunOutOnTime) {
    startBattle(0);
    App::base_baoji = 0;
    EnemyGame* e = place(1, {9, 9});
    e->addHit(1, 0);
    e->addHit_area(0);
    e->bePush(0.5f);
    struct Mark {
        const char* what;
        bool (EnemyGame::*on)() const;
        float seconds;
    };
    // Must stay sorted by time: all three marks start together and n is never reset. At 0.02 s a
    // step they end on steps 10, 25 and 50, each still on one step earlier.
    const Mark marks[] = {
        {"tint", &EnemyGame::hitTinted, 0.2f}, {"push", &EnemyGame::pushed, 0.5f}, {"slow", &EnemyGame::slowed, 1.0f}};
    int n = 0;
    for (const Mark& m : marks) {
        const int due = stepsFor(m.seconds);
        while (n < due - 1) {
            step();
            ++n;
        }
        EXPECT_TRUE((e->*m.on)()) << m.what;
        step();
        ++n;
        EXPECT_FALSE((e->*m.on)()) << m.what;
    }
    EXPECT_EQ(e->sp_efx->tint, (Color::rgba(255, 255, 255))) << "white again after the tint";
}

TEST_F(EnemyTest, APushedEnemyBacksAwayAtTwiceItsSpeedStillFacingTheHero) {
    startBattle(0);
    EnemyGame* e = place(0, {-6, 0});
    step();
    const float x = e->transform().position().x;
    e->bePush(1);
    step(10);
    // Ten steps at twice the speed of 1.2 are 10 x 2.4 x 0.02 = 0.48 units, further left and away
    // from the hero.
    EXPECT_NEAR(e->transform().position().x, x - 10 * 2 * 1.2f * Time::kFixedDeltaTime, 1e-3f);
    EXPECT_TRUE(e->sp_efx->flipX) << "left of the hero: turned right, towards it";
}

TEST_F(EnemyTest, EnemiesStopActingOnceTheBattleIsDecided) {
    startBattle(1);
    EnemyGame* e = place(1, {3, 0});
    // At distance 3 the shooter would fire on its first step, so staying idle for twenty can only
    // come from the decided battle.
    battle().game_is_win = UI_Game::WinType::Win;
    step(20);
    EXPECT_EQ(e->in_attack_state(), 0);
    EXPECT_FLOAT_EQ(e->transform().position().x, 3);
    EXPECT_EQ(e->sp_efx->currentClip(), "dj");
}

}  // namespace
