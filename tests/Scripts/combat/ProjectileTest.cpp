// Projectiles by kind, the walls, and an enemy's hit intake: criticals, rage, numbers, death
// and the status marks.
#include "Scripts/battle/SpArea.h"
#include "Scripts/battle/SpNum.h"
#include "platform/ui/Text.h"
#include "tests/Scripts/combat/CombatFixture.h"

using namespace xh;

namespace {

// Fires hero shots at enemies, rests enemy shots on the hero, or calls an enemy's hit methods
// directly, then compares life, lost hero life and the labels on show. fire() and
// restingEnemyShot() build a projectile from a template, hang it on the bullet layer and set its
// kind and attack around init(). Flight and contacts need steps, while direct hits take effect at
// once. Objects are destroyed in two stages, a mark and a later flush, so tests that loop over
// cases clear up before the next one.
class ProjectileTest : public test::CombatFixture {
protected:
    // A hero projectile of `kind` flying up from `from` at 12 units a second. The spinning kind
    // comes from its own template, which carries the picture it turns.
    BulletGame* fire(int kind, Vec2 from = {0, 0}, float angle = 0) {
        GameObject* go = world.instantiate(kind == 11 ? game->sp_bullet_bdl3 : game->sp_bullet_bdl, from, angle);
        go->setParent(game->bullet_layer.get(), false);
        auto* b = go->getComponent<BulletGame>();
        b->bullet_index = kind;
        b->init(true);
        // Set after init, so the attack is 10 whatever init writes.
        b->bullet_atk = 10;
        // The force acts for one step of 0.02 s, and 600 * 0.02 gives the 12 units a second for a
        // mass of one. It is turned by the same angle as the object, so the shot flies the way it
        // points.
        go->getComponent<Rigidbody2D>()->addForce(rotate({0, 1}, angle) * 600);
        return b;
    }
    // An enemy projectile resting on the hero's trigger.
    BulletGame* restingEnemyShot(const Prefab& t, int kind, int atk = 1) {
        // No force is added, so the shot stays where it is put and the contact lasts for as long
        // as the shot does.
        GameObject* go = world.instantiate(t, {0, 0.5f}, 0);
        go->setParent(game->bullet_layer.get(), false);
        auto* b = go->getComponent<BulletGame>();
        b->init(false);
        // Here the kind is written after init, the reverse of fire(), so init(false) runs before
        // the kind is known.
        b->bullet_index = kind;
        b->bullet_atk = atk;
        return b;
    }
    // labels(false) gives the damage numbers; labels(true) gives the worded labels, such as the
    // one for a dodge.
    std::vector<SpNum::Shown> numbers() { return labels(false); }
};

TEST_F(ProjectileTest, HeroKindsHitSpendAndMeetTheWalls) {
    struct Case {
        int kind;
        int through;
        int hitsFirst, hitsSecond;
        bool big;
        bool pastWall;  // still flying after crossing the wall
    };
    // Each row reads kind, through, hits on the near and far enemy, big number, survives the wall.
    // Kind 10 appears twice: with through 0 it is spent on the first enemy, with through 1 it hits
    // both and still ends at the wall.
    const Case cases[] = {
        {0, 0, 1, 1, false, false},  {1, 0, 1, 1, false, true},   {2, 0, 0, 0, false, false},
        {3, 0, 1, 1, false, false},  {4, 0, 1, 1, false, false},  {5, 0, 1, 0, true, false},
        {10, 0, 1, 0, false, false}, {10, 1, 1, 1, false, false}, {11, 0, 1, 1, false, false},
        {12, 0, 1, 0, true, false},  {13, 0, 1, 1, false, false}, {7, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " through " << c.through);
        EnemyGame* first = enemy({0, 2});
        EnemyGame* second = enemy({0, 4});
        GameObject* w = wall({0, 6}, {30, 0.5f});
        BulletGame* b = fire(c.kind);
        b->can_through = c.through;
        Ref<BulletGame> shot(b);
        steps(30);  // 7.2 units: past both enemies and the wall, while the numbers still show
        // Enemies start with 1000 life here and a hit costs 10, so the life left counts the hits.
        EXPECT_EQ(first->enemy_hp, 1000 - 10 * c.hitsFirst);
        EXPECT_EQ(second->enemy_hp, 1000 - 10 * c.hitsSecond);
        auto shown = numbers();
        ASSERT_EQ(static_cast<int>(shown.size()), c.hitsFirst + c.hitsSecond);
        // A big number has scale 1.5 and an ordinary one 1.3, without any critical being involved.
        for (const SpNum::Shown& n : shown) EXPECT_FLOAT_EQ(n.scale, c.big ? 1.5f : 1.3f);
        EXPECT_EQ(static_cast<bool>(shot), c.pastWall);
        // The next case reuses the same places, so leftover enemies, walls, shots or numbers would
        // spoil its counts. destroy() only marks the objects, and the flush removes them before
        // the loop goes on.
        for (GameObject* go : {&first->gameObject(), &second->gameObject(), w}) world.destroy(go);
        if (shot) world.destroy(&shot->gameObject());
        game->sp_num->clear();
        world.flushDestroyed();
    }
}

TEST_F(ProjectileTest, ASpentShotDamagesOneOfTwoEnemiesItTouchesAtOnce) {
    EnemyGame* a = enemy({0, 1.5f});
    // At 0.1 apart and the same height, both enemies can be touched in a single step, before a
    // spent shot has been removed.
    EnemyGame* b = enemy({0.1f, 1.5f});
    fire(5);
    steps(30);
    // The sum is checked because either enemy may be the one that is hit; two hits would give
    // 1980.
    EXPECT_EQ(a->enemy_hp + b->enemy_hp, 2000 - 10);
}

TEST_F(ProjectileTest, PiercingVolleyShotTriggersOnHitSkillsAtTheFirstEnemyOnly) {
    learn(6, 100);  // a lock: it marks, it deals nothing
    EnemyGame* first = enemy({0, 2});
    EnemyGame* second = enemy({0, 5});
    BulletGame* b = fire(10);
    b->can_through = 1;
    b->can_deal_efx = 1;
    // 14 steps of 0.24 units make 3.36, beyond the enemy at 2 and short of the one at 5.
    steps(14);  // reaches the first enemy only
    EXPECT_EQ(first->enemy_hp, 990);
    EXPECT_EQ(liveChildren(game->bullet_layer, "efx"), 1);
    // The first hit uses up the flag, which is why the second enemy takes damage below but the
    // count of effects stays at one.
    EXPECT_EQ(b->can_deal_efx, 0);
    steps(16);
    EXPECT_EQ(second->enemy_hp, 990);
    EXPECT_EQ(liveChildren(game->bullet_layer, "efx"), 1);
}

TEST_F(ProjectileTest, CriticalsDoubleTheDamageButShowTheSingleAmountBig) {
    // A chance of 100 makes the hit critical every time, which takes luck out of the test.
    App::base_baoji = 100;
    EnemyGame* e = enemy({0, 0});
    e->addHit(10, 0);
    // The 10 is doubled to 20 for the life, while the label keeps the 10 and marks the critical by
    // its size.
    EXPECT_EQ(e->enemy_hp, 980);
    auto shown = numbers();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "10");
    EXPECT_FLOAT_EQ(shown[0].scale, 1.5f);
    Vec3 p = shown[0].position;
    EXPECT_NEAR(p.y, 0.8f, 1e-5);
}

TEST_F(ProjectileTest, BossEnragesOnTheHitThatReachesHalfItsLife) {
    struct Case {
        int max;
        int firstHit;  // leaves it just above half
    };
    // With 100 the first hit leaves 51, above the half of 50. With 101 it leaves 51 as well, and
    // since 101 / 2 rounds down to 50, the boss must not enrage yet.
    for (Case c : {Case{100, 49}, Case{101, 50}}) {
        SCOPED_TRACE(c.max);
        EnemyGame* boss = enemy({0, 0}, c.max, EnemyType::Boss);
        boss->enemy_atk = 7;
        boss->addHit(c.firstHit, 0);
        EXPECT_FALSE(boss->enraged());
        EXPECT_EQ(boss->enemy_atk, 7);
        boss->addHit(1, 0);  // now at max / 2, rounded down
        EXPECT_TRUE(boss->enraged());
        EXPECT_EQ(boss->enemy_atk, 14);
        boss->addHit(1, 0);
        EXPECT_EQ(boss->enemy_atk, 14);  // once only
        world.destroy(&boss->gameObject());
        world.flushDestroyed();
    }
    EnemyGame* minion = enemy({0, 0}, 10, EnemyType::Enemy1);
    minion->enemy_atk = 7;
    // 6 of 10 takes the minion to 4, well below half, and its attack stays: rage belongs to the
    // boss type.
    minion->addHit(6, 0);
    EXPECT_EQ(minion->enemy_atk, 7);
}

TEST_F(ProjectileTest, AHitToExactlyZeroKillsAfterShowingItsNumber) {
    EnemyGame* e = enemy({0, 0}, 10);
    e->addHit(10, 0);
    // No step has run since the hit, so the enemy is marked for destruction but can still be
    // asked. Its number is kept apart from it and outlives it.
    EXPECT_TRUE(e->gameObject().isDestroying());
    ASSERT_EQ(numbers().size(), 1u);
    EXPECT_EQ(numbers()[0].text, "10");
}

TEST_F(ProjectileTest, HitsAfterTheBattleIsDecidedAreDropped) {
    EnemyGame* e = enemy({0, 0}, 50);
    // Setting the result by hand is enough: both the plain hit and the fire hit check it before
    // they touch life or show a number.
    game->game_is_win = UI_Game::WinType::Win;
    e->addHit(10, 0);
    e->addHit_fire(10);
    EXPECT_EQ(e->enemy_hp, 50);
    EXPECT_TRUE(numbers().empty());
}

TEST_F(ProjectileTest, StatusVariants) {
    EnemyGame* e = enemy({0, 0}, 100);
    e->addHit_fire(10);
    e->addHit_fire(10);  // still marked: refused
    // One burn of 10 was taken; a second would have left 80.
    EXPECT_EQ(e->enemy_hp, 90);
    EXPECT_TRUE(e->burning());
    EXPECT_TRUE(e->hitTinted());

    e->addHit_area(30);
    EXPECT_TRUE(e->slowed());
    EXPECT_EQ(e->enemy_hp, 90);  // slows, deals nothing

    e->bePush(0.5f);
    EXPECT_TRUE(e->pushed());

    // A negative size leaves the enemy untinted.
    EnemyGame* quiet = enemy({3, 0}, 100);
    quiet->addHit(1, -1);
    EXPECT_FALSE(quiet->hitTinted());
    EXPECT_EQ(quiet->enemy_hp, 99);
}

TEST_F(ProjectileTest, SlowingZoneMarksEnemiesStayingInIt) {
    EnemyGame* inside = enemy({0.5f, 0});
    EnemyGame* outside = enemy({6, 0});
    GameObject* zone = world.instantiate(game->efx_suo, {0, 0}, 0);
    // The template must carry the area component, or the checks below would test an inert object.
    ASSERT_NE(zone->getComponent<SpArea>(), nullptr);
    steps(2);
    EXPECT_TRUE(inside->slowed());
    EXPECT_FALSE(outside->slowed());
    // The zone marks without dealing damage, so the life is still the full 1000.
    EXPECT_EQ(inside->enemy_hp, 1000);
}

// ---- enemy shots on the hero ---------------------------------------------------------------

TEST_F(ProjectileTest, LingeringShotsHitWithTheirWholeAttackEveryStepUntilTheirAgeLimit) {
    struct Case {
        int kind;
        int lifeSteps;  // 3 s or 4 s of 0.02 s steps
    };
    // Resting on a hero with no defence, each step costs the whole attack.
    for (const Case& c : {Case{105, 150}, Case{112, 200}}) {
        SCOPED_TRACE(c.kind);
        App::game_del_hp = 0;
        // An attack of 3 makes each step's loss plain, and the Ref tells when the shot reaches its
        // age limit.
        Ref<BulletGame> shot = restingEnemyShot(enemyBulletPrefab(0), c.kind, 3);
        int alive = 0;
        // The five extra steps bound the loop, so a shot that never expires fails the test and
        // does not hang it.
        for (int i = 0; i < c.lifeSteps + 5 && shot; ++i) {
            int before = App::game_del_hp;
            steps(1);
            // The step in which the shot disappears is left out, as it may or may not still deal
            // damage.
            if (shot) {
                ++alive;
                EXPECT_EQ(App::game_del_hp, before + 3) << "step " << i;
            }
        }
        EXPECT_FALSE(shot);
        // The tolerance of one covers the step at either end of the shot's life.
        EXPECT_NEAR(alive, c.lifeSteps, 1);
    }
}

TEST_F(ProjectileTest, EnemyShotsSpentOrPassingThrough) {
    struct Case {
        int kind;
        bool spent;
    };
    for (Case c : {Case{102, true}, Case{110, false}}) {
        SCOPED_TRACE(c.kind);
        App::game_del_hp = 0;
        Ref<BulletGame> shot = restingEnemyShot(enemyBulletPrefab(-1), c.kind, 3);
        steps(5);
        // Five steps of contact cost 3 and not 15, in contrast to the lingering kinds.
        EXPECT_EQ(App::game_del_hp, 3);  // one hit at the contact's start
        EXPECT_EQ(static_cast<bool>(shot), !c.spent);
        if (shot) world.destroy(&shot->gameObject());
        world.flushDestroyed();
    }
}

TEST_F(ProjectileTest, ADodgedAimedShotIsSpentAllTheSame) {
    // A dodge chance of 100 makes every shot miss, so the shot's removal cannot be owed to damage
    // dealt.
    App::base_shanbi = 100;
    Ref<BulletGame> shot = restingEnemyShot(enemyBulletPrefab(-1), 102, 5);
    steps(2);
    EXPECT_FALSE(shot);
    EXPECT_EQ(App::game_del_hp, 0);
    auto texts = labels(true);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "闪避");
}

TEST_F(ProjectileTest, EnemyShotsIgnoreEnemiesAndHeroShotsIgnoreTheHero) {
    EnemyGame* e = enemy({0, 0});
    // It starts below the enemy and rises 12 * 0.2 = 2.4 units in the ten steps, through the enemy
    // and the hero's area.
    BulletGame* ours = fire(0, {0, -1});
    Ref<BulletGame> theirs = restingEnemyShot(enemyBulletPrefab(-1), 102, 5);
    theirs->transform().setPosition({0, 0.5f, 0});
    (void)ours;
    steps(10);
    EXPECT_EQ(e->enemy_hp, 990);  // the hero's shot only
    // The loss is the enemy shot's 5 alone; had the hero's own shot counted, its 10 would be
    // added.
    EXPECT_EQ(App::game_del_hp, 5);
}

}  // namespace
