// The wave clocks: ticks per step, step changes, the timer, the endless formula, the strength
// in force when an enemy is created, spawn points, templates per battle, and the boss.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/anim/SkeletonAnimation.h"
#include "platform/ui/Text.h"
#include "tests/Scripts/battle/BattleFixture.h"

using namespace xh;

namespace {

namespace fs = std::filesystem;

// These tests count fixed steps against the wave clock and read what each tick leaves behind:
// spawn effects first, and the enemies they turn into less than a second later. `spawning` reads
// the effects, `nextTick` moves to the next tick, and `tablesWithBattle0` supplies a schedule
// short enough to trace by hand. Tests that need waves start the battle with `quiet` false; others
// place enemies or call the controller directly.
class WavesTest : public test::BattleFixture {
protected:
    // The shipped tables with battle 0's steps replaced.
    std::string tablesWithBattle0(const std::vector<std::string>& rows) {
        // The process id keeps test processes running side by side out of each other's tables.
        // Tests in one process reuse the same path, which `TearDown` has removed in between.
        fs::path dir = fs::temp_directory_path() / ("xh_waves_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        for (const auto& f : fs::directory_iterator(test::dataDir()))
            fs::copy_file(f.path(), dir / f.path().filename(), fs::copy_options::overwrite_existing);
        std::ofstream out(dir / "battle0.csv", std::ios::binary);
        // Two heading rows come before the data. Each data row brings its own line break in front,
        // so the file does not end in an empty row.
        out << "step_name,step_time,hp_bs,atk_bs,add_num0,add_num1\r\n波次,持续秒数,生命倍率,攻击倍率,甲,乙";
        for (const std::string& r : rows) out << "\r\n" << r;
        dirs.push_back(dir);
        return dir.string();
    }
    // The fixture shuts down first, while the table files still exist. GoogleTest calls this after
    // a failed assertion too, so the directories do not pile up.
    void TearDown() override {
        BattleFixture::TearDown();
        for (const fs::path& d : dirs) fs::remove_all(d);
    }
    // Kinds of the spawn effects standing now, sorted.
    std::vector<int> spawning() {
        std::vector<int> kinds;
        for (Efx* fx : effects(battle().hun_layer, "efx_born")) kinds.push_back(fx->born_index);
        // Sorting lets the tests compare which kinds a tick started without depending on the order
        // in which it started them.
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }
    // Runs up to and including the next wave tick (the clock is back at 0 right after one).
    void nextTick() {
        // The body must run before the test: straight after a tick the clock is already 0, and a
        // plain `while` would stay where it is. There is no limit on the loop, so the battle must
        // still be ticking.
        do step();
        while (battle().counter_add_enemy != 0);
    }

    std::vector<fs::path> dirs;
};

using Kinds = std::vector<int>;

// Fixed steps in a second of the wave clock and the timer: whole steps, fifty of 0.02 s.
constexpr int kSecond = 50;

TEST_F(WavesTest, TheTimerFallsByOneEveryFiftyStepsAndRunsOutAfterExactlyTenMinutes) {
    // One step of 600 seconds with no enemies leaves only the timer at work.
    startBattle(0, /*quiet=*/false, tablesWithBattle0({"a,600,1.0,1.0,0,0"}));
    UI_Game& g = battle();
    std::vector<int> falls;  // steps at which the timer fell
    int last = g.GameTime;
    for (int n = 1; n <= 600 * kSecond; ++n) {
        step();
        if (g.GameTime != last) {
            falls.push_back(n);
            last = g.GameTime;
        }
        // One step before the end the timer must still read 1. Together with the check after the
        // loop, this pins the last fall to step 30000 exactly.
        if (n == 600 * kSecond - 1) {
            EXPECT_EQ(g.GameTime, 1);
        }
    }
    EXPECT_EQ(g.GameTime, 0);
    ASSERT_EQ(falls.size(), 600u);
    // The falls must come at steps 50, 100 and so on up to 30000. A clock that added up rounded
    // fractions of a second could drift by a step over so long a run.
    for (size_t i = 0; i < falls.size(); ++i) ASSERT_EQ(falls[i], static_cast<int>(i + 1) * kSecond) << i;
}

TEST_F(WavesTest, EachTickStartsTheStepsEnemiesAndCountsItsSeconds) {
    startBattle(0, /*quiet=*/false, tablesWithBattle0({"a,2,1.0,1.0,1,0", "b,0,1.0,1.0,0,0", "c,1,2.0,3.0,0,2"}));
    shieldHero();
    UI_Game& g = battle();
    ASSERT_EQ(g.max_step_count, 3);
    struct Tick {
        Kinds started;
        int step_after;
    };
    // Step a lasts 2 ticks, b (0 ticks) lasts one, c one; then nothing more is started.
    const Tick ticks[] = {{{0}, 0}, {{0}, 1}, {{}, 2}, {{1, 1}, 3}, {{}, 3}, {{}, 3}};
    // This stops one step short of the first tick. Each pass of the loop then takes the single
    // step that ticks, checks it, and walks 49 more to the same place before the next. By then the
    // last tick's effects have gone, so each list holds only what its own tick started.
    step(kSecond - 1);
    EXPECT_EQ(spawning(), Kinds{});
    EXPECT_EQ(g.GameTime, 600);
    for (size_t i = 0; i < std::size(ticks); ++i) {
        step();
        EXPECT_EQ(spawning(), ticks[i].started) << "tick " << i + 1;
        EXPECT_EQ(g.game_battle_step, ticks[i].step_after) << "tick " << i + 1;
        EXPECT_EQ(g.GameTime, 600 - static_cast<int>(i) - 1);
        EXPECT_EQ(g.txt_time->text, UI_Game::TimeToString(static_cast<float>(g.GameTime)));
        step(kSecond - 1);
    }
    // The last step's strength stays in force: kind 1 (enemy0.csv's second row) with twice its
    // life and three times its attack.
    ASSERT_FALSE(enemies().empty());
    // The newest enemy comes from step c. `game_battle_step` is already 3, past the last row, yet
    // the enemy must still have c's factors of 2 and 3.
    EnemyGame* last = enemies().back();
    const CsvTable& kinds = tables().enemy_data[0];
    EXPECT_EQ(last->enemy_data_index, 1);
    EXPECT_EQ(last->enemy_max_hp, 2 * cellInt(kinds, 1, 1));
    EXPECT_EQ(last->enemy_atk, 3 * cellInt(kinds, 2, 1));
}

TEST_F(WavesTest, WhenTheTimerRunsOutTheBossComesOnceTheFieldIsClear) {
    startBattle(1, /*quiet=*/false);
    shieldHero();
    UI_Game& g = battle();
    // What a tick of battle1.csv's first step starts.
    const CsvTable& steps = tables().battle_data[1];
    // Zeros go in before ones, so the list is already in the sorted order that `spawning` returns.
    Kinds first(static_cast<size_t>(cellInt(steps, 4, 0)), 0);
    first.insert(first.end(), static_cast<size_t>(cellInt(steps, 5, 0)), 1);
    ASSERT_FALSE(first.empty()) << "the first step must start enemies for this test";
    EnemyGame* early = place(0, {9, 9});
    step(kSecond - 1);
    // Setting the timer to 1 just before a tick skips the ten minutes: the next step takes it to 0
    // and still starts that tick's enemies.
    g.GameTime = 1;
    step();
    EXPECT_EQ(g.GameTime, 0);
    EXPECT_EQ(g.can_show_boss, 1);
    EXPECT_FALSE(g.img_time->activeSelf());
    EXPECT_EQ(spawning(), first) << "the last tick still spawned";
    step(stepsFor(2));
    EXPECT_EQ(spawning(), Kinds{}) << "no boss while enemies live, and no more ticks";
    EXPECT_EQ(enemies().size(), 1 + first.size());
    // `boss_is_dead` is -1 until a boss has been started, 0 while it is on its way or alive, and 1
    // once it is killed.
    EXPECT_EQ(g.boss_is_dead, -1);

    world.destroy(&early->gameObject());
    step(5);
    EXPECT_EQ(spawning(), Kinds{}) << "one enemy is left";
    for (EnemyGame* e : enemies()) world.destroy(&e->gameObject());
    // A spawn effect still playing is no enemy yet.
    g.addEnemyBorn(0, {9, 9, 0});
    step();
    // The boss's effect appears although one of kind 0 is still playing, because only finished
    // enemies keep it back. 51 is 50 plus the battle's index of 1.
    EXPECT_EQ(spawning(), (Kinds{0, 51}));
    EXPECT_EQ(g.can_show_boss, 0);
    EXPECT_EQ(g.boss_is_dead, 0);
    Efx* boss_fx = nullptr;
    for (Efx* fx : effects(g.hun_layer, "efx_born"))
        if (fx->born_index == 51) boss_fx = fx;
    ASSERT_NE(boss_fx, nullptr);
    EXPECT_EQ(boss_fx->transform().localScale(), (Vec3{3, 3, 1}));
    // The position is kept now because the effect is gone by the time the boss can be compared
    // with it.
    const Vec3 at = boss_fx->transform().position();
    std::vector<EnemyGame*> bosses;
    for (int i = 0; i < 100 && bosses.empty(); ++i) {
        step();
        for (EnemyGame* e : enemies())
            if (e->enemy_index == EnemyType::Boss) bosses.push_back(e);
    }
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0]->enemy_data_index, 2);
    EXPECT_EQ(bosses[0]->boss_index, 1);
    EXPECT_FLOAT_EQ(bosses[0]->transform().position().x, at.x) << "where its spawn effect stood";
    EXPECT_FLOAT_EQ(bosses[0]->transform().position().y, at.y);
    for (EnemyGame* e : enemies())
        if (e != bosses[0]) world.destroy(&e->gameObject());
    step(stepsFor(3));
    EXPECT_TRUE(spawning().empty()) << "the boss comes once";
}

// The rows follow life 1 + 10s, attack 1 + s, 2 + s enemies of kind 0 and 1 + s / 3 of kind 1 in
// whole-number division. Step 6 thus gives 61, 7, 8 and 3.
TEST_F(WavesTest, EndlessStepsGrowByTheFormula) {
    startBattle(100);
    UI_Game& g = battle();
    struct Row {
        int s;
        float hp, atk;
        int n0, n1;
    };
    for (Row r :
         {Row{0, 1, 1, 2, 1}, Row{1, 11, 2, 3, 1}, Row{2, 21, 3, 4, 1}, Row{3, 31, 4, 5, 2}, Row{6, 61, 7, 8, 3}}) {
        g.game_battle_step = r.s;
        // The clock is set off zero so that the check at the end of the pass can see the call
        // putting it back.
        g.counter_add_enemy = 0.5f;
        g.dealBattleData_wj(false);
        EXPECT_EQ(g.battleData.step_time, 10);
        EXPECT_FLOAT_EQ(g.battleData.hp_bs, r.hp) << r.s;
        EXPECT_FLOAT_EQ(g.battleData.atk_bs, r.atk) << r.s;
        EXPECT_EQ(g.battleData.add_num0, r.n0) << r.s;
        EXPECT_EQ(g.battleData.add_num1, r.n1) << r.s;
        EXPECT_EQ(g.counter_add_enemy, 0);
    }
    EXPECT_EQ(g.max_step_count, 9999999) << "set at the start only";
}

TEST_F(WavesTest, EndlessEnemiesTakeTheStrengthInForceWhenTheyAreCreated) {
    startBattle(100, /*quiet=*/false);
    shieldHero();
    UI_Game& g = battle();
    nextTick();
    EXPECT_EQ(spawning(), (Kinds{0, 0, 1}));
    // 0.9 seconds is long enough for the effects to become enemies and short enough to stop before
    // the next tick.
    step(stepsFor(0.9f));
    ASSERT_EQ(enemies().size(), 3u);
    for (EnemyGame* e : enemies()) {
        EXPECT_EQ(e->enemy_max_hp, 1);
        EXPECT_EQ(e->enemy_atk, 1);
    }
    for (int tick = 2; tick <= 9; ++tick) nextTick();
    step(stepsFor(0.9f));
    // The field is emptied so that the three enemies found after the tenth tick can only be that
    // tick's own.
    for (EnemyGame* e : enemies()) world.destroy(&e->gameObject());
    nextTick();
    // The tenth tick still starts step 0's enemies, but they arrive in step 1.
    EXPECT_EQ(spawning(), (Kinds{0, 0, 1}));
    EXPECT_EQ(g.game_battle_step, 1);
    step(stepsFor(0.9f));
    // Their effects began in step 0, with life 1 and attack 1. Being created after the change to
    // step 1 gives them 11 and 2, so strength must not be fixed when the effect starts.
    ASSERT_EQ(enemies().size(), 3u);
    for (EnemyGame* e : enemies()) {
        EXPECT_EQ(e->enemy_max_hp, 11);
        EXPECT_EQ(e->enemy_hp, 11);
        EXPECT_EQ(e->enemy_atk, 2);
    }
    nextTick();
    EXPECT_EQ(spawning(), (Kinds{0, 0, 0, 1}));
}

TEST_F(WavesTest, SpawnPointsLieInTheSpawnArea) {
    startBattle(0);
    UI_Game& g = battle();
    // Three markers bound the area: the first gives the left edge, the second the right and upper
    // edges, and the third the lower edge.
    const Vec3 c0 = g.add_point[0]->transform().position(), c1 = g.add_point[1]->transform().position(),
               c2 = g.add_point[2]->transform().position();
    for (int i = 0; i < 500; ++i) {
        Vec3 p = g.getRandomPosition();
        EXPECT_GE(p.x, c0.x);
        EXPECT_LE(p.x, c1.x);
        EXPECT_GE(p.y, c2.y);
        EXPECT_LE(p.y, c1.y);
        EXPECT_EQ(p.z, 0);
    }
    // Inside every map's fence.
    for (const Ref<GameObject>& map : g.game_map) {
        auto pts = map->getComponent<PolygonCollider2D>()->worldPoints();
        EXPECT_LT(pts[0].x + 0.8f, c0.x);
        EXPECT_LT(pts[0].y + 0.8f, c2.y);
        EXPECT_GT(pts[2].y - 0.8f, 12.0f) << "the bosses' rain starts inside";
    }
}

TEST_F(WavesTest, ATickStartsEveryEnemyOfItsListOnce) {
    BattleData d;
    d.add_num0 = 3;
    d.add_num1 = 2;
    startBattle(0);
    std::vector<int> kinds = d.getAddEnemyNum();
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (Kinds{0, 0, 0, 1, 1}));
    // A step with both counts at 0 must give an empty list, as in a pause between waves.
    d.add_num0 = d.add_num1 = 0;
    EXPECT_TRUE(d.getAddEnemyNum().empty());
}

// Which enemy each spawn kind brings, per battle: every kind of behaviour appears somewhere,
// and every boss fires its own pattern.
struct Lineup {
    int battle;
    // 0 and 1 are ordinary enemies and match their rows in the enemy table. A boss is 50 plus the
    // battle's index and uses row 2.
    int kind;
    std::vector<EnemyType> types;  // the possible kinds (three in practice battles)
    int boss_index;
};

class LineupTest : public test::BattleFixture, public ::testing::WithParamInterface<Lineup> {};

TEST_P(LineupTest, SpawnKindsBringTheirTemplates) {
    const Lineup& c = GetParam();
    startBattle(c.battle);
    std::vector<EnemyType> seen;
    // In practice battles the type is drawn at random. If the three are equally likely, 30 draws
    // miss one of them only about once in 60000 runs.
    for (int i = 0; i < 30; ++i) {
        EnemyGame* e = place(c.kind, {5, 5});
        ASSERT_NE(e, nullptr);
        if (std::find(seen.begin(), seen.end(), e->enemy_index) == seen.end()) seen.push_back(e->enemy_index);
        EXPECT_EQ(e->enemy_data_index, c.kind >= 50 ? 2 : c.kind);
        EXPECT_EQ(e->boss_index, c.boss_index);
        // The template's contract with the rest of the battle.
        GameObject& go = e->gameObject();
        EXPECT_EQ(go.tag(), "game_enemy");
        EXPECT_EQ(go.parent(), battle().sp_layer.get());
        auto* body = go.getComponent<CapsuleCollider2D>();
        ASSERT_NE(body, nullptr);
        // The enemy's own capsule is solid, while the hit box on its child is a trigger. Swapping
        // the two would change what it bumps into and what can hit it.
        EXPECT_FALSE(body->isTrigger());
        ASSERT_TRUE(e->en_body);
        EXPECT_EQ(e->en_body->tag(), "enemy_body");
        ASSERT_NE(e->en_body->getComponent<BoxCollider2D>(), nullptr);
        EXPECT_TRUE(e->en_body->getComponent<BoxCollider2D>()->isTrigger());
        ASSERT_TRUE(e->sp_efx);
        for (const char* clip : {"dj", "xz", "gj"}) EXPECT_NE(e->sp_efx->rig()->clip(clip), nullptr) << clip;
        EXPECT_EQ(e->gameObject().transform().localScale().x, c.kind >= 50 ? 3.0f : 1.0f);
        world.destroy(&go);
    }
    std::sort(seen.begin(), seen.end());
    // Comparing whole sorted lists catches a type that never came as well as one that should not
    // have. The types in each `Lineup` must therefore be listed in enum order.
    EXPECT_EQ(seen, c.types);
}

INSTANTIATE_TEST_SUITE_P(Battles, LineupTest,
                         ::testing::Values(Lineup{0, 0, {EnemyType::Enemy0}, 0}, Lineup{0, 1, {EnemyType::Enemy3}, 0},
                                           Lineup{1, 0, {EnemyType::Enemy1}, 0}, Lineup{1, 1, {EnemyType::Enemy2}, 0},
                                           Lineup{2, 0, {EnemyType::Enemy4}, 0}, Lineup{2, 1, {EnemyType::Enemy1}, 0},
                                           Lineup{100, 0, {EnemyType::Enemy0, EnemyType::Enemy1, EnemyType::Enemy4}, 0},
                                           Lineup{101, 1, {EnemyType::Enemy1, EnemyType::Enemy2, EnemyType::Enemy3}, 0},
                                           Lineup{0, 50, {EnemyType::Boss}, 0}, Lineup{1, 51, {EnemyType::Boss}, 1},
                                           Lineup{2, 52, {EnemyType::Boss}, 2}));

}  // namespace
