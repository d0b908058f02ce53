// Nothing leaves the field: a charger's dash ends at the fence, an enemy found beyond it is put
// back at a spawn point, and the fence does not take the hero's shots at enemies inside.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/battle/EnemyArrows.h"
#include "platform/camera/Camera.h"
#include "tests/Scripts/battle/BattleFixture.h"

using namespace xh;

namespace {

class FieldTest : public test::BattleFixture {
protected:
    // The solid body's box in world space.
    static void body(EnemyGame* e, Vec2& lo, Vec2& hi) {
        auto* c = e->getComponent<CapsuleCollider2D>();
        const Vec3 p = e->transform().position(), s = e->transform().localScale();
        const Vec2 centre = p.xy() + Vec2{c->offset().x * s.x, c->offset().y * s.y};
        const Vec2 half{c->size().x * s.x / 2, c->size().y * s.y / 2};
        lo = centre - half;
        hi = centre + half;
    }
    void expectInside(EnemyGame* e, const char* what) {
        Vec2 lo, hi;
        body(e, lo, hi);
        const Vec2 a = battle().arenaMin(), b = battle().arenaMax();
        constexpr float kSlack = 0.05f;  // what the solver lets a body sink into a wall
        EXPECT_GE(lo.x, a.x - kSlack) << what;
        EXPECT_GE(lo.y, a.y - kSlack) << what;
        EXPECT_LE(hi.x, b.x + kSlack) << what;
        EXPECT_LE(hi.y, b.y + kSlack) << what;
    }
};

struct Fence {
    const char* what;
    int battle, kind;  // a charger of that battle
    Vec2 side;         // which fence the hero stands against
};

void PrintTo(const Fence& f, std::ostream* os) {
    *os << f.what;
}

class ChargeAtFenceTest : public FieldTest, public ::testing::WithParamInterface<Fence> {};

TEST_P(ChargeAtFenceTest, TheDashEndsInsideTheArena) {
    const Fence& c = GetParam();
    startBattle(c.battle);
    shieldHero();
    ASSERT_TRUE(battle().hasArena());
    const Vec2 a = battle().arenaMin(), b = battle().arenaMax();
    // The hero with its back to the fence (its body reaches 0.3 round a point 0.3 above its feet).
    Vec2 at{c.side.x > 0   ? b.x - 0.35f
            : c.side.x < 0 ? a.x + 0.35f
                           : 0,
            c.side.y > 0   ? b.y - 0.65f
            : c.side.y < 0 ? a.y + 0.05f
                           : 0};
    hero().getComponent<Rigidbody2D>()->teleport(at);
    hero().transform().setPosition({at.x, at.y, 0});
    step();
    // The charger 4.5 away, straight in front: its 10-unit dash aims through the hero and the fence.
    EnemyGame* e = place(c.kind, hero().transform().position().xy() - c.side * 4.5f);
    ASSERT_EQ(e->enemy_index, EnemyType::Enemy1);
    step();
    ASSERT_EQ(e->chongji(), 1) << c.what;
    int n = 0;
    while (e->chongji() != 0 && n++ < 200) step();
    EXPECT_EQ(e->in_attack_state(), 0) << c.what << ": the dash is over";
    expectInside(e, c.what);
    // And it stays in: the fence holds it once its body is back on.
    step(100);
    ASSERT_FALSE(e->gameObject().isDestroying());
    expectInside(e, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    Fences, ChargeAtFenceTest,
    ::testing::Values(Fence{"wolf, top fence", 1, 0, {0, 1}}, Fence{"wolf, bottom fence", 1, 0, {0, -1}},
                      Fence{"wolf, left fence", 1, 0, {-1, 0}}, Fence{"wolf, right fence", 1, 0, {1, 0}},
                      Fence{"brute, top fence", 2, 1, {0, 1}}, Fence{"brute, right fence", 2, 1, {1, 0}}));

TEST_F(FieldTest, AnEnemyFoundBeyondTheFenceIsPutBackAtASpawnPoint) {
    startBattle(1);
    shieldHero();
    // Where the stalled runs found them: beyond the fence's inner face at -13.7.
    EnemyGame* e = place(0, {3.7f, -18.4f});
    step();
    const Vec3 p = e->transform().position();
    const Vec3 c0 = battle().add_point[0]->transform().position(), c1 = battle().add_point[1]->transform().position(),
               c2 = battle().add_point[2]->transform().position();
    EXPECT_GE(p.x, c0.x - 0.5f);
    EXPECT_LE(p.x, c1.x + 0.5f);
    EXPECT_GE(p.y, c2.y - 0.5f);
    EXPECT_LE(p.y, c1.y + 0.5f);
    // One pressed a little into the fence by a crowd is left where it is.
    const float edge = battle().arenaMin().y;
    EnemyGame* pressed = place(1, {0, edge - 0.2f});
    const Vec2 before = pressed->transform().position().xy();
    battle().sp_role->getComponent<Rigidbody2D>()->teleport({10, 0});
    step();
    EXPECT_LT(Vec2::distance(pressed->transform().position().xy(), before), 0.5f);
}

TEST_F(FieldTest, TheFieldEndsAtTheFenceOnEverySide) {
    // The camera may rise past the map's top; the field the enemies keep to does not. Every map
    // is centred, its fence as far in on each side.
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        startBattle(b);
        ASSERT_TRUE(battle().hasArena());
        EXPECT_FLOAT_EQ(battle().arenaMax().x, -battle().arenaMin().x);
        EXPECT_FLOAT_EQ(battle().arenaMax().y, -battle().arenaMin().y);
    }
}

TEST_F(FieldTest, ArrowsLeadToTheEnemiesLeftWhileTheBossWaits) {
    startBattle(2);
    shieldHero();
    EnemyGame* far = place(1, {18, 0});       // a brute off the view to the right
    EnemyGame* hidden = place(0, {-15, -9});  // an ambusher lying hidden off the view
    EnemyGame* near = place(0, {0, -4});      // and one hidden in view
    EnemyGame* seen = place(1, {-5, 3});      // a brute in plain view needs none
    step();
    ASSERT_FALSE(hidden->can_be_attack);
    ASSERT_FALSE(near->can_be_attack);
    ASSERT_TRUE(battle().enemy_arrows);
    EXPECT_TRUE(battle().enemy_arrows->arrows().empty()) << "none while the timer runs";
    EXPECT_EQ(state()["battle"]["arrows"], 0);

    battle().GameTime = 0;
    battle().can_show_boss = 1;
    step();
    const auto& arrows = battle().enemy_arrows->arrows();
    ASSERT_EQ(arrows.size(), 3u);
    EXPECT_EQ(state()["battle"]["arrows"], 3);
    const Camera& cam = *battle().main_camera;
    const Vec2 view = cam.viewSize();
    const Vec2 centre = (cam.viewportToWorld({0, 0, 0}).xy() + cam.viewportToWorld({1, 1, 0}).xy()) * 0.5f;
    for (EnemyGame* e : {far, hidden}) {
        const Vec2 to = e->transform().position().xy() + Vec2{0, 0.4f} - centre;
        bool found = false;
        for (const EnemyArrows::Arrow& a : arrows) {
            // On the view's edge, inside it, on the line to the enemy, pointing at it.
            const bool onLine =
                std::abs(a.at.x * to.y - a.at.y * to.x) < 1e-2f * to.length() && Vec2::dot(a.at, to) > 0;
            if (!onLine) continue;
            found = true;
            EXPECT_LE(std::abs(a.at.x), view.x / 2);
            EXPECT_LE(std::abs(a.at.y), view.y / 2);
            EXPECT_TRUE(std::abs(a.at.x) > view.x / 2 - 1 || std::abs(a.at.y) > view.y / 2 - 1);
            const Vec2 pointing = rotate({0, 1}, a.angle);
            EXPECT_GT(Vec2::dot(pointing, to.normalized()), 0.999f);
        }
        EXPECT_TRUE(found) << e->transform().position().x;
    }
    (void)seen;
    // Gone with the enemies.
    for (EnemyGame* e : enemies()) world.destroy(&e->gameObject());
    step();
    EXPECT_TRUE(battle().enemy_arrows->arrows().empty());
}

TEST_F(FieldTest, TheFenceLeavesTheHerosShotsAtEnemiesInside) {
    startBattle(0);
    shieldHero();
    const float top = battle().arenaMax().y;
    hero().getComponent<Rigidbody2D>()->teleport({0, top - 0.6f});
    hero().transform().setPosition({0, top - 0.6f, 0});
    step();
    Ref<EnemyGame> e = place(0, {0, top - 4});
    const int hp = e->enemy_hp;
    App::base_baoji = 0;
    battle().btnAtk();
    step(30);
    // A shot that kills it counts too: the enemy is gone then.
    EXPECT_TRUE(!e || e->enemy_hp < hp) << "the shot fired with the hero's back to the fence reached the enemy";
}

}  // namespace
