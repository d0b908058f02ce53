// What a boss's shots cost a hero they pass through, in play: each boss fires its real volleys
// at a hero standing in reach, calm and then enraged, and every pass of a single shot is counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "Scripts/battle/BulletGame.h"
#include "tests/Scripts/battle/BattleFixture.h"

using namespace xh;

namespace {

class BossShotsTest : public test::BattleFixture {
protected:
    // The life lost to each pass of one shot through the hero's trigger while the boss fires
    // for `seconds`, by the shot's template. A pass is a run of steps in which shots are near
    // the trigger or life is lost, closed by a few quiet steps; only those with one shot near
    // and some life lost count (two shots at once cannot be told apart).
    std::map<std::string, std::vector<int>> passCosts(float seconds) {
        constexpr float kReach = 0.34f + 0.25f;  // the trigger's radius and more than a step's flight
        constexpr int kQuiet = 3;
        const Transform& trigger = hero().transform();
        std::map<std::string, std::vector<int>> costs;
        std::set<const BulletGame*> near;
        int cost = 0, quiet = kQuiet;
        for (int i = 0, n = stepsFor(seconds); i < n; ++i) {
            const int before = App::game_del_hp;
            step();
            const int lost = App::game_del_hp - before;
            const Vec2 at = trigger.position().xy() + Vec2{0, 0.5f};
            bool any = lost > 0;
            for (Transform* t : battle().bullet_layer->transform().children()) {
                const auto* b = t->gameObject().getComponent<BulletGame>();
                const auto* c = t->gameObject().getComponent<CircleCollider2D>();
                if (!b || !c || b->bullet_us) continue;
                if (Vec2::distance(t->position().xy(), at) < kReach + c->radius()) {
                    near.insert(b);
                    any = true;
                }
            }
            cost += lost;
            quiet = any ? 0 : quiet + 1;
            if (quiet == kQuiet) {
                if (near.size() == 1 && cost > 0) costs[(*near.begin())->gameObject().name()].push_back(cost);
                near.clear();
                cost = 0;
            }
        }
        return costs;
    }
    void clearShots() {
        for (Transform* t : battle().bullet_layer->transform().children()) world.destroy(&t->gameObject());
        world.flushDestroyed();
    }
};

TEST_F(BossShotsTest, AShotPassingThroughTheHeroCostsOneHitAndRageDoublesIt) {
    struct Case {
        const char* what;
        int battle;
        size_t shots;  // templates the boss fires
    };
    const Case cases[] = {{"golem's ring", 0, 1}, {"lion's rain", 1, 1}, {"elder's ring and rain", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startBattle(c.battle);
        plainHero();
        App::base_baoji = 0;
        App::base_hp_add = 1000000;  // the hero outlasts every volley
        const Vec2 h = hero().transform().position().xy();
        EnemyGame* boss = place(50 + c.battle, h + Vec2{3.5f, 0});
        ASSERT_NE(boss, nullptr);
        const int atk = boss->enemy_atk;
        for (bool enraged : {false, true}) {
            if (enraged) {
                boss->addHit(boss->enemy_max_hp - boss->enemy_max_hp / 2, 0);
                ASSERT_TRUE(boss->enraged());
                clearShots();  // shots already flying keep the calm attack
            }
            std::map<std::string, std::vector<int>> byShot = passCosts(120);
            EXPECT_EQ(byShot.size(), c.shots) << (enraged ? "enraged" : "calm");
            for (auto& [shot, costs] : byShot) {
                SCOPED_TRACE(shot + (enraged ? ", enraged" : ", calm"));
                ASSERT_GE(costs.size(), 5u);
                std::sort(costs.begin(), costs.end());
                std::cout << c.what << ", " << shot << (enraged ? ", enraged" : ", calm") << ": attack "
                          << boss->enemy_atk << ", " << costs.size() << " passes cost " << costs.front() << " to "
                          << costs.back() << ", median " << costs[costs.size() / 2] << std::endl;
                const int hit = enraged ? 2 * atk : atk;
                EXPECT_EQ(costs.front(), hit) << "the cheapest pass";
                EXPECT_EQ(costs.back(), hit) << "the dearest pass";
            }
        }
        clearShots();
        world.destroy(&boss->gameObject());
        world.flushDestroyed();
    }
}

}  // namespace
