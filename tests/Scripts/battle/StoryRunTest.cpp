// Whole battles run headless: a story battle through its 600-second timer to the boss and the
// win, and the battle automation commands with the battle part of `state`.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scripts/screens/UI_End.h"
#include "tests/Scripts/battle/BattleFixture.h"

using namespace xh;
using WinType = UI_Game::WinType;

namespace {

// Plays battles from start to finish and checks them against the CSV tables they are built from.
// The first test acts as a tireless player, clearing the field once a second until the timer ends,
// then waits for the boss, kills it and follows the win to the end screen. The second sends text
// commands through run and reads the battle back from state, which gives a snapshot: after a
// change it has to be fetched again, usually after a step.
class StoryRunTest : public test::BattleFixture {};

TEST_F(StoryRunTest, TheTimerRunsOutThenTheBossComesToAClearFieldAndItsDeathWins) {
    startBattle(0, /*quiet=*/false);
    shieldHero();
    App::base_baoji = 0;
    UI_Game& g = battle();
    int bossEffects = 0, spawned = 0;
    long long steps = 0;
    // A player who clears the field every second, picks up the coins and never gets hurt.
    auto clearField = [&] {
        // A hit worth an enemy's whole remaining life kills it in one blow. The boss is spared,
        // since its death would win the battle early.
        for (EnemyGame* e : enemies())
            if (e->enemy_index != EnemyType::Boss) e->addHit(e->enemy_hp, 0);
        g.dealPullItem();
    };
    // The limit is 700 seconds at 50 steps each, or 35,000 steps, so a stuck timer fails the
    // assertion below instead of looping for ever.
    while (g.GameTime > 0 && steps < 700LL * 50) {
        step(50);
        steps += 50;
        // Counted before clearField runs, as the arrivals of this second would be missed
        // afterwards.
        spawned += static_cast<int>(enemies().size());
        clearField();
    }
    ASSERT_EQ(g.GameTime, 0);
    // What battle0.csv starts within the timer: each step lasts its seconds (at least one tick),
    // each tick starting its two counts of enemies. Most of it must have come.
    const CsvTable& schedule = tables().battle_data[0];
    int scheduled = 0;
    // A row lasting 3 seconds with counts of 2 and 1 adds 3 * (2 + 1) = 9; a row lasting 0 seconds
    // still adds one tick's worth.
    for (int r = 0; r < schedule.rows(); ++r)
        scheduled += std::max(cellInt(schedule, 1, r), 1) * (cellInt(schedule, 4, r) + cellInt(schedule, 5, r));
    EXPECT_GT(spawned, scheduled / 2) << "the waves came";
    EXPECT_EQ(g.game_battle_step, g.max_step_count) << "every step ran within the timer";
    EXPECT_FALSE(g.img_time->activeSelf());

    EnemyGame* boss = nullptr;
    // Gives the boss 500 steps, or ten seconds, to appear.
    for (int i = 0; i < 500 && !boss; ++i) {
        step();
        // Looked for at every step because the effect comes before the boss and may be gone once
        // it stands. The sum counts sightings, so one effect seen in five steps adds 5.
        for (Efx* fx : effects(g.hun_layer, "efx_born"))
            bossEffects += fx->born_index == 50 && fx->transform().localScale().x == 3;
        for (EnemyGame* e : enemies())
            if (e->enemy_index == EnemyType::Boss) boss = e;
    }
    ASSERT_NE(boss, nullptr);
    // The boss row of enemy0.csv at the strength of battle0.csv's last step.
    const CsvTable& waves = tables().battle_data[0];
    // The product is cut to a whole number, not rounded: a strength of 1.5 on a life of 101 would
    // give 151.
    const int bossLife = static_cast<int>(cellFloat(waves, 2, waves.rows() - 1) *
                                          static_cast<float>(cellInt(tables().enemy_data[0], 1, 2)));
    EXPECT_EQ(boss->enemy_max_hp, bossLife);
    EXPECT_GT(bossEffects, 0);
    auto s = state()["battle"];
    EXPECT_EQ(s["GameTime"], 0);
    EXPECT_EQ(s["can_show_boss"], 0);
    EXPECT_EQ(s["boss_is_dead"], 0);
    ASSERT_EQ(s["enemies"].size(), 1u);
    EXPECT_EQ(s["enemies"][0]["enemy_data_index"], 2);
    EXPECT_EQ(s["enemies"][0]["enemy_hp"], bossLife);

    step(stepsFor(5));
    EXPECT_EQ(enemies().size(), 1u) << "nothing else comes";
    boss->addHit(boss->enemy_hp, 0);
    // The death is noted within the hit itself, before any step; the win and the end screen need
    // the steps that follow.
    EXPECT_EQ(g.boss_is_dead, 1);
    step(stepsFor(1));
    EXPECT_EQ(g.game_is_win, WinType::Win);
    step(stepsFor(2));
    EXPECT_EQ(App::game_result, App::Result_type::Win);
    EXPECT_TRUE(app().ui_end->gameObject().activeSelf());
}

TEST_F(StoryRunTest, AutomationDrivesTheStickKeysBattlesAndDebugAndReportsTheBattle) {
    prefs->setInt("value_game6", 30);  // speed 3
    startBattle(0);
    const int life = startValue(0), soul = startValue(1);
    // The waits run battle time between commands: the stick is held for one second, which at speed
    // 3 takes the hero 3 units to the right, and the key stays down for a tenth of a second.
    run("battle 2\ndebug on\nstick 1 0\nwait 1\nstick off\nkey down x\nwait 0.1\nkey up x\n");
    EXPECT_EQ(App::game_battle_index, 2);
    EXPECT_TRUE(app().is_debug);
    // Placed after the key press, so the attack above had no target.
    place(1, {9, 9});
    auto b = state()["battle"];
    EXPECT_EQ(b["game_battle_index"], 2);
    EXPECT_EQ(b["game_is_win"], 0);
    EXPECT_EQ(b["max_step_count"], tables().battle_data[2].rows());
    EXPECT_EQ(b["base_hp_add"], life);
    EXPECT_NEAR(b["hero"]["x"].get<double>(), 3.0, 0.1) << "a second at speed 3";
    EXPECT_EQ(b["hero"]["can_relive"], 0);
    EXPECT_EQ(b["hero"]["hp"], life);
    EXPECT_EQ(b["hero"]["mp"], soul);
    EXPECT_EQ(b["hero"]["attacks"], 1) << "the key press, though it found no target";
    // Written straight into the App values: state reports life as the full value less this loss,
    // but soul power as it stands.
    App::game_del_hp = 30;
    App::base_use_mp = 20;
    place(0, {-9, 9});
    step();
    b = state()["battle"];
    EXPECT_EQ(b["hero"]["hp"], life - 30);
    EXPECT_EQ(b["hero"]["mp"], 20);
    ASSERT_EQ(b["enemies"].size(), 2u);
    EXPECT_EQ(b["enemies"][0]["can_be_attack"], true) << "a brute";
    EXPECT_EQ(b["enemies"][1]["can_be_attack"], false) << "an ambusher lying hidden";
    // The ambusher was placed last, so it is at the back of the list and the brute remains.
    world.destroy(&enemies().back()->gameObject());
    App::base_use_mp = soul;
    step();
    b = state()["battle"];
    ASSERT_EQ(b["enemies"].size(), 1u);
    EXPECT_EQ(b["enemies"][0]["enemy_index"], static_cast<int>(EnemyType::Enemy1));
    EXPECT_EQ(b["enemies"][0]["enemy_data_index"], 1);
    EXPECT_NEAR(b["enemies"][0]["x"].get<double>(), 9, 0.1);
    for (const char* count : {"spawning", "projectiles", "items", "labels"}) EXPECT_TRUE(b[count].is_number()) << count;
    EXPECT_EQ(App::base_use_mp, soul) << "no target in range: the attack cost nothing";
    run("debug off\nbattle 100\nwait 1.1\n");
    b = state()["battle"];
    EXPECT_EQ(b["max_step_count"], 9999999);
    EXPECT_EQ(b["spawning"], 3);

    // One malformed line per kind: an index that is not accepted, a word for a number, a missing
    // axis, a word for an axis, an unknown key action and a switch that is neither on nor off.
    for (const char* bad : {"battle 3", "battle x", "stick 1", "stick a 0", "key press x", "debug maybe"}) {
        // A fresh Automation for each line, so the status of 2 can come from that line alone.
        Automation a(*game);
        addGameCommands(*game, a);
        std::istringstream in(bad);
        std::ostringstream out, err;
        EXPECT_EQ(a.run(in, out, err), 2) << bad;
    }
}

}  // namespace
