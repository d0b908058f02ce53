// The hero's attack: targeting, the basic volley (counts, piercing, paying), the aimed and
// circle volleys, thunder, and where the on-hit effects land.
#include <algorithm>
#include <cmath>

#include "Scripts/battle/EfxBomb.h"
#include "Scripts/battle/EfxDaoZhen.h"
#include "Scripts/battle/EfxLuoLei.h"
#include "Scripts/battle/EfxSuo.h"
#include "platform/camera/Camera.h"
#include "platform/ui/Text.h"
#include "tests/Scripts/combat/CombatFixture.h"

using namespace xh;

namespace {

// Fires the hero's volleys and skill effects at enemies placed around the origin, then checks
// which were chosen, how many shots left, what was paid and where things landed. The hero is
// shifted so that its firing point is the origin, which makes an enemy's aim point directly its
// distance and direction. Launch state is read straight after the call; heading and speed need one
// step first, because a shot gains its velocity from a push applied by the physics. Tests that
// loop over cases destroy their enemies and shots and flush before the next case.
class HeroAttackTest : public test::CombatFixture {
protected:
    // The hero stands so that its firing point is the origin.
    void SetUp() override {
        // Runs first because it creates the hero that the next line moves.
        CombatFixture::SetUp();
        hero->transform().setPosition({0, -0.5f, 0});
    }
    // An enemy whose aim point is `aim`.
    EnemyGame* at(Vec3 aim, int hp = 1000) {
        // The helper places feet, and the aim point is 0.4 above them, so that much is taken off.
        // Depth is set separately because the helper takes a flat position.
        EnemyGame* e = enemy(aim.xy() - Vec2{0, 0.4f}, hp);
        Vec3 p = e->transform().position();
        e->transform().setPosition({p.x, p.y, aim.z});
        return e;
    }
    void attack(bool paid) {
        App::can_make_skill = paid ? 1 : 0;
        // Cleared each time, so that a 1 found afterwards can only come from this attack.
        App::can_make_other = 0;
        game->addBullet_Brindle(skill(0), skill(7));
    }
    std::vector<BulletGame*> shots() { return under<BulletGame>(game->bullet_layer); }
    std::vector<std::string> notices() {
        std::vector<std::string> out;
        for (const SpNum::Shown& s : labels(true)) out.push_back(s.text);
        return out;
    }
    // Direction of flight after the push has acted for one step, in degrees about z from up.
    static float heading(BulletGame* b) {
        Vec2 v = b->getComponent<Rigidbody2D>()->velocity();
        // Measured like a rotation about z: up is 0, left is +90 and right is -90. A velocity of
        // (12, 0) gives atan2(-12, 0), which is -90.
        return std::atan2(-v.x, v.y) * kRadToDeg;
    }
    static float speed(BulletGame* b) { return b->getComponent<Rigidbody2D>()->velocity().length(); }
};

TEST_F(HeroAttackTest, RangeIsStrictlyBelowEightInThreeDimensions) {
    struct Case {
        Vec3 aim;
        bool inRange;
    };
    const Case cases[] = {
        {{8, 0, 0}, false},      // exactly 8
        {{7.99f, 0, 0}, true},   //
        {{0, -7.99f, 0}, true},  // below the hero too
        {{6, 0, 6}, false},      // 6 away on the ground, 8.5 counting depth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aim.x << "," << c.aim.y << "," << c.aim.z);
        EnemyGame* e = at(c.aim);
        attack(true);
        EXPECT_EQ(shots().size(), c.inRange ? 1u : 0u);
        EXPECT_EQ(App::can_make_other, c.inRange ? 1 : 0);
        world.destroy(&e->gameObject());
        for (BulletGame* b : shots()) world.destroy(&b->gameObject());
        // Destruction is deferred and no frame runs in this loop, so it has to be flushed by hand
        // before the next case counts targets and shots.
        world.flushDestroyed();
    }
}

TEST_F(HeroAttackTest, OnlyEnemiesAShotCanStrikeAreTargets) {
    // The battle's view: half height 7, 1280 x 720, centred on the firing point. Its edges take
    // the hero's shots, so the range ends there as well.
    auto* cam = world.createObject("camera")->addComponent<Camera>();
    // At 1280 x 720 the half width is 7 x 16 / 9, about 12.4, so 7.5 to the side is inside the
    // view while 7.2 upwards is not. The fixture's own camera sees too far for this edge to
    // matter.
    cam->orthographicSize = 7;
    game->main_camera = cam;
    struct Case {
        const char* what;
        Vec3 aim;
        bool hidden;
        bool target;
    } cases[] = {
        {"in range, in view", {0, 6.5f, 0}, false, true},
        {"in range, beyond the top of the view", {0, 7.2f, 0}, false, false},
        {"in range, below the view", {0, -7.1f, 0}, false, false},
        {"in range sideways, where the view is wider", {7.5f, 0, 0}, false, true},
        {"a hidden ambusher next to the hero", {1, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnemyGame* e = at(c.aim);
        e->can_be_attack = !c.hidden;
        // Refilled for each case, since an attack that finds a target takes 5.
        App::base_use_mp = 50;
        attack(true);
        EXPECT_EQ(shots().size(), c.target ? 1u : 0u);
        EXPECT_EQ(App::base_use_mp, c.target ? 45 : 50) << "an attack at nothing costs nothing";
        EXPECT_EQ(game->isTarget(e->gameObject()), c.target);
        // The aimed volley picks from the same candidates.
        for (BulletGame* b : shots()) world.destroy(&b->gameObject());
        // The basic shots must be gone before the aimed volley, or they would be added to its
        // count.
        world.flushDestroyed();
        SkillAll aimed;
        // Asks for three shots, but one target at most is present, so the volley is capped at one.
        aimed.skill_value[0] = 3;
        game->addSkill3_bullet(aimed);
        EXPECT_EQ(shots().size(), c.target ? 1u : 0u);
        world.destroy(&e->gameObject());
        for (BulletGame* b : shots()) world.destroy(&b->gameObject());
        world.flushDestroyed();
    }
}

TEST_F(HeroAttackTest, NoTargetShowsTooFarAndCostsNothing) {
    at({9, 0, 0});
    attack(true);
    EXPECT_TRUE(shots().empty());
    EXPECT_EQ(App::base_use_mp, 50);
    // Stays 0 when nothing was fired, just as in the range test.
    EXPECT_EQ(App::can_make_other, 0);
    ASSERT_EQ(notices(), std::vector<std::string>{"目标太远"});
    SpNum::Shown label = labels(true)[0];
    EXPECT_EQ(label.color, Color::rgba(255, 255, 255, 255));
    Vec3 p = label.position;
    EXPECT_NEAR(p.x, 0, 1e-5);
    // Over the hero's head: its position plus one unit, as any text, and clear of the figure.
    EXPECT_NEAR(p.y, -0.5f + 1 + UI_Game::kRoleStrAbove, 1e-5);
}

TEST_F(HeroAttackTest, ShotCountFollowsSkillZeroCappedByTargetsAndIsPaidOnce) {
    struct Case {
        // The expected count is the whole part of the skill's value, capped by the number of
        // enemies: 3 with two enemies gives 2, and 0.9 gives 0. An unpaid attack ignores the skill
        // and fires one. The price of 5 is charged per attack, so three shots still leave 45, and
        // a paid attack that fires nothing leaves 50 and shows the notice.
        bool paid;
        float skill0;  // 0: not learnt
        int enemies;
        int shots;
        int mpLeft;
        bool tooFar;
    };
    const Case cases[] = {
        {false, 3, 2, 1, 50, false},   // unpaid: one shot, nothing spent
        {true, 0, 2, 1, 45, false},    // paid without skill 0
        {true, 3, 2, 2, 45, false},    // capped by the targets
        {true, 3, 5, 3, 45, false},    //
        {true, 0.9f, 2, 0, 50, true},  // a value below 1 leaves nothing to fire
        {false, 0.9f, 2, 1, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "paid " << c.paid << " skill0 " << c.skill0 << " enemies " << c.enemies);
        // Learning appends to the list, so the previous case's skill would otherwise still be in
        // it.
        skills->game_skill_list.clear();
        if (c.skill0 > 0) learn(0, c.skill0);
        App::base_use_mp = 50;
        std::vector<EnemyGame*> es;
        // Even the fifth enemy, at (5, 1), is about 5.1 away, so range does not reduce the number
        // of targets.
        for (int i = 0; i < c.enemies; ++i) es.push_back(at({1.0f + static_cast<float>(i), 1, 0}));
        attack(c.paid);
        auto fired = shots();
        EXPECT_EQ(static_cast<int>(fired.size()), c.shots);
        EXPECT_EQ(App::base_use_mp, c.mpLeft);
        EXPECT_EQ(notices().size(), c.tooFar ? 1u : 0u);
        for (BulletGame* b : fired) {
            EXPECT_TRUE(b->bullet_us);
            EXPECT_EQ(b->bullet_index, 10);
            EXPECT_EQ(b->bullet_atk, 10);
            EXPECT_EQ(b->can_deal_efx, c.paid ? 1 : 0);
        }
        for (EnemyGame* e : es) world.destroy(&e->gameObject());
        for (BulletGame* b : fired) world.destroy(&b->gameObject());
        game->sp_num->clear();
        world.flushDestroyed();
    }
}

TEST_F(HeroAttackTest, NearestTargetsFirstAndOnlyTheNearestPierce) {
    learn(0, 3);
    // The value is the number of shots that pierce, counted from the nearest target, so just the
    // first of the three gets the flag.
    learn(7, 1);
    // Created farthest first, so the layer order is not the distance order.
    at({-4, 0, 0});  // left, farthest
    at({3, 0, 0});   // right
    at({0, 2, 0});   // straight up, nearest
    attack(true);
    auto fired = shots();
    ASSERT_EQ(fired.size(), 3u);
    // Launch angles in creation order: nearest (up) 0, right -90, left +90.
    const float angles[] = {0, -90, 90};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(fired[i]->transform().rotation(), angles[i], 1e-3);
        EXPECT_EQ(fired[i]->can_through, i == 0 ? 1 : 0);
    }
    // A shot has its direction of flight only after the physics has applied the push.
    steps(1);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(heading(fired[i]), angles[i], 0.1);
        // 600 x 0.02 s / 1 = 12.
        EXPECT_NEAR(speed(fired[i]), 12, 0.05);  // a push of 600 on a body of mass 1 for one step
    }
}

TEST_F(HeroAttackTest, UnpaidAttackNeitherPiercesNorTriggersSkills) {
    // Learnt with room for three piercing shots, so a 0 below is due to the attack being unpaid.
    learn(7, 3);
    at({0, 3, 0});
    attack(false);
    auto fired = shots();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0]->can_through, 0);
    EXPECT_EQ(fired[0]->can_deal_efx, 0);
}

TEST_F(HeroAttackTest, AimedVolleyTakesTheLayerOrderUnturned) {
    learn(3, 2);
    at({-5, 0, 0});
    at({0, 5, 0});
    at({1, 0, 0});  // nearest, but third in the layer
    // Two shots for three candidates: the first two in the layer are taken and the nearest is left
    // out, unlike the basic volley, which sorts by distance.
    game->addSkill3_bullet(*skill(3));
    auto fired = shots();
    ASSERT_EQ(fired.size(), 2u);
    steps(1);
    const float toward[] = {90, 0};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fired[i]->bullet_index, 12);
        // The picture stays upright while the shot flies left or up, so direction has to be read
        // from the velocity and not from the rotation.
        EXPECT_FLOAT_EQ(fired[i]->transform().rotation(), 0);
        EXPECT_NEAR(heading(fired[i]), toward[i], 0.1);
        EXPECT_NEAR(speed(fired[i]), 8, 0.05);
    }
}

TEST_F(HeroAttackTest, AimedVolleyAndThunderWithoutTargetsDoNothing) {
    learn(3, 4);
    learn(5, 4);
    at({20, 0, 0});
    game->addSkill3_bullet(*skill(3));
    game->addSkill5_efx(*skill(5));
    EXPECT_TRUE(shots().empty());
    // Unlike the basic attack, these skills show no notice when nothing is in range.
    EXPECT_EQ(game->sp_num->count(), 0u);
    EXPECT_EQ(liveChildren(game->sp_layer, "efx"), 0);
}

TEST_F(HeroAttackTest, CircleVolleySpacesWholeDegrees) {
    struct Case {
        float n;
        std::vector<float> angles;
    };
    const Case cases[] = {
        {4, {0, 90, 180, 270}},
        {7, {0, 51, 102, 153, 204, 255, 306}},  // the gap before 0 is 54
        {0.9f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        SkillAll s;
        s.sk_index = 4;
        s.skill_value[0] = c.n;
        game->addSkill4_bullet(s);
        auto fired = shots();
        ASSERT_EQ(fired.size(), c.angles.size());
        steps(1);
        for (size_t i = 0; i < fired.size(); ++i) {
            EXPECT_EQ(fired[i]->bullet_index, 11);
            EXPECT_NEAR(fired[i]->transform().rotation(), c.angles[i], 1e-3);
            float h = heading(fired[i]);
            // The heading lies between -180 and 180 while the launch angles run up to 360. A shot
            // at 270 has a heading of -90; the difference of -360 counts as 0 once whole turns are
            // removed.
            EXPECT_NEAR(std::remainder(h - c.angles[i], 360.0f), 0, 0.1);
            EXPECT_NEAR(speed(fired[i]), 10, 0.05);
        }
        for (BulletGame* b : fired) world.destroy(&b->gameObject());
        world.flushDestroyed();
    }
}

TEST_F(HeroAttackTest, ThunderStrikesRandomAttackableEnemiesInRange) {
    learn(5, 2);
    // Three candidates for two bolts: the choice is random, so the test counts who was struck
    // instead of naming them.
    std::vector<EnemyGame*> open = {at({1, 1, 0}), at({-2, 0, 0}), at({0, -3, 0})};
    EnemyGame* hidden = at({0, 2, 0});
    hidden->can_be_attack = false;
    EnemyGame* far = at({0, 9, 0});
    game->addSkill5_efx(*skill(5));

    auto bolts = under<EfxLuoLei>(game->sp_layer);
    ASSERT_EQ(bolts.size(), 2u);
    int struck = 0;
    for (EnemyGame* e : open) {
        if (e->enemy_hp == 1000) continue;
        // Losing exactly 10 also shows that the bolts chose different enemies; two on the same one
        // would leave 980.
        EXPECT_EQ(e->enemy_hp, 990);  // at once, with the hero's attack
        ++struck;
        // Each bolt lands at the feet of its enemy, a little lower, at depth 0.
        Vec3 p = e->transform().position();
        bool placed = std::any_of(bolts.begin(), bolts.end(), [&](EfxLuoLei* b) {
            Vec3 q = b->transform().position();
            return std::fabs(q.x - p.x) < 1e-4f && std::fabs(q.y - (p.y - 0.3f)) < 1e-4f && q.z == 0;
        });
        EXPECT_TRUE(placed);
    }
    EXPECT_EQ(struck, 2);
    EXPECT_EQ(hidden->enemy_hp, 1000);
    EXPECT_EQ(far->enemy_hp, 1000);
}

TEST_F(HeroAttackTest, OnHitEffectsLandOnTheStruckEnemyScaledBySkill) {
    // The values are percentages of the template's size, different for each skill so that a mix-up
    // would show: 140, 125 and 80 become scales of 1.4, 1.25 and 0.8.
    learn(1, 140);
    learn(2, 125);
    learn(6, 80);
    EnemyGame* e = enemy({2, 3});
    GameObject* box = e->en_body.get();  // what a projectile touches
    App::base_atk_add = 17;
    game->addSkill1_efx(*skill(1), box);
    game->addSkill2_efx(*skill(2), box);
    game->addSkill6_efx(*skill(6), box);

    auto check = [&](Component* fx, Vec2 where, float scale) {
        // An assertion that fails here leaves only the lambda, and the checks of the other effects
        // still run.
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->transform().parent(), &game->bullet_layer->transform());
        Vec3 p = fx->transform().position();
        EXPECT_NEAR(p.x, where.x, 1e-5);
        EXPECT_NEAR(p.y, where.y, 1e-5);
        EXPECT_FLOAT_EQ(fx->transform().rotation(), 0);
        Vec3 s = fx->transform().localScale();
        EXPECT_FLOAT_EQ(s.x, scale);
        EXPECT_FLOAT_EQ(s.y, scale);
        EXPECT_FLOAT_EQ(s.z, 1);
    };
    auto rings = under<EfxDaoZhen>(game->bullet_layer);
    auto bombs = under<EfxBomb>(game->bullet_layer);
    auto locks = under<EfxSuo>(game->bullet_layer);
    ASSERT_EQ(rings.size(), 1u);
    ASSERT_EQ(bombs.size(), 1u);
    ASSERT_EQ(locks.size(), 1u);
    // The ring and the bomb are centred on the aim point, 0.4 above the feet at y 3, while the
    // lock lies at the feet.
    check(rings[0], {2, 3.4f}, 1.4f);
    check(bombs[0], {2, 3.4f}, 1.25f);
    check(locks[0], {2, 3}, 0.8f);
    EXPECT_EQ(bombs[0]->bomb_atk, 17);
}

}  // namespace
