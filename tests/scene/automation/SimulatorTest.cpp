// The simulator: every story battle ends for twenty seeds with a profile that fits it, the
// results do not depend on how many run at once, and a run that cannot end says why.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "scene/automation/Simulator.h"
#include "tests/support/GameFixture.h"

namespace xh {
namespace {

SimOptions options(int battle, int runs) {
    SimOptions o;
    o.dataDir = test::dataDir();
    o.assetDir = test::assetDir();
    o.battle = battle;
    o.runs = runs;
    o.jobs = 0;  // every core: the runs are independent processes
    return o;
}

// Twenty seeds of each story battle, in two halves that CTest can run side by side.
struct Story {
    const char* what;
    int battle;
    unsigned firstSeed;
    std::vector<std::pair<std::string, int>> profile;
};

void PrintTo(const Story& s, std::ostream* os) {
    *os << s.what;
}

// Life, attack and defence trained enough for the last battle.
const std::vector<std::pair<std::string, int>> kTrained = {
    {"value_game0", 40}, {"value_game2", 40}, {"value_game3", 10}};

class StoryBattlesEnd : public ::testing::TestWithParam<Story> {};

TEST_P(StoryBattlesEnd, TenSeedsEndWonOrLostNoneUnfinished) {
    const Story& s = GetParam();
    SimOptions o = options(s.battle, 10);
    o.seed = s.firstSeed;
    o.profile = s.profile;
    std::ostringstream out;
    std::vector<SimResult> results = simulate(o, out);
    ASSERT_EQ(results.size(), 10u);
    int wins = 0;
    for (const SimResult& r : results) {
        EXPECT_TRUE(r.outcome == "win" || r.outcome == "lose") << r.outcome << ": " << r.cause;
        wins += r.outcome == "win";
    }
    EXPECT_GE(wins, 5) << "the profile fits the battle\n" << out.str();
}

INSTANTIATE_TEST_SUITE_P(Simulator, StoryBattlesEnd,
                         ::testing::Values(Story{"battle 0, fresh, seeds 1-10", 0, 1, {}},
                                           Story{"battle 0, fresh, seeds 11-20", 0, 11, {}},
                                           Story{"battle 1, fresh, seeds 1-10", 1, 1, {}},
                                           Story{"battle 1, fresh, seeds 11-20", 1, 11, {}},
                                           Story{"battle 2, trained, seeds 1-10", 2, 1, kTrained},
                                           Story{"battle 2, trained, seeds 11-20", 2, 11, kTrained}));

TEST(Simulator, ResultsAreTheSameWhateverTheNumberOfJobs) {
    SimOptions o = options(0, 2);
    o.seed = 7;
    o.jobs = 1;
    std::ostringstream one, many;
    simulate(o, one);
    o.jobs = 2;
    simulate(o, many);
    EXPECT_EQ(one.str(), many.str());
    EXPECT_NE(one.str().find("run 2:"), std::string::npos) << one.str();
}

TEST(Simulator, ARunThatHasNotEndedIsUnfinishedWithItsCause) {
    // No grace at all: the timer runs out and the boss has not been fought.
    SimOptions o = options(1, 1);
    o.graceSeconds = 0;
    o.json = true;
    std::ostringstream out;
    std::vector<SimResult> results = simulate(o, out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, "unfinished");
    EXPECT_NE(results[0].cause.find("timer 0"), std::string::npos) << results[0].cause;
    nlohmann::json line = nlohmann::json::parse(out.str());
    EXPECT_EQ(line["outcome"], "unfinished");
    EXPECT_EQ(line["run"], 1);
    EXPECT_EQ(line["cause"]["GameTime"], 0);
    ASSERT_TRUE(line["cause"]["enemies"].is_array());
    for (const auto& e : line["cause"]["enemies"])
        for (const char* key : {"kind", "x", "y", "enemy_hp", "in_attack", "can_be_attack"})
            EXPECT_TRUE(e.contains(key)) << key;
}

// The same seeds for each band: doing nothing loses at once (twice, with the revival), a casual
// player wins the first battle; each run carries its battle figures, and the text sums them up.
TEST(Simulator, BandsPlayTheSameSeedsAndReportTheirFigures) {
    SimOptions o = options(0, 1);
    o.players = {PlayerBand::Idle, PlayerBand::Casual};
    o.playersNamed = true;
    o.json = true;
    std::ostringstream out;
    std::vector<SimResult> results = simulate(o, out);
    ASSERT_EQ(results.size(), 2u);
    std::istringstream lines(out.str());
    std::string idleLine, casualLine;
    std::getline(lines, idleLine);
    std::getline(lines, casualLine);
    nlohmann::json idle = nlohmann::json::parse(idleLine), casual = nlohmann::json::parse(casualLine);
    EXPECT_EQ(idle["player"], "idle");
    EXPECT_EQ(idle["seed"], casual["seed"]);
    EXPECT_EQ(idle["outcome"], "lose");
    EXPECT_EQ(idle["revivals"], 1);
    ASSERT_EQ(idle["figures"]["falls"].size(), 2u);
    EXPECT_LT(idle["figures"]["falls"][1]["seconds"], 120);
    EXPECT_EQ(idle["figures"]["damage_dealt"], 0);
    EXPECT_EQ(casual["player"], "casual");
    EXPECT_EQ(casual["outcome"], "win");
    EXPECT_TRUE(casual["figures"]["boss_kill_seconds"].is_number());
    EXPECT_GT(casual["figures"]["hero_dps"], 0);
    EXPECT_FALSE(casual["figures"]["enemy_life_per_second"].empty());

    o.json = false;
    std::ostringstream text;
    simulate(o, text);
    EXPECT_EQ(text.str().rfind("player idle\nbattle 0, 1 runs\n", 0), 0u) << text.str();
    EXPECT_NE(text.str().find("falls 2 (first at"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("player casual\n"), std::string::npos);
    const std::string svg = simChart(o, results);
    EXPECT_NE(svg.find("idle: 0 of 1 won"), std::string::npos);
    EXPECT_NE(svg.find("casual: 1 of 1 won"), std::string::npos);
}

// With the auto-attack setting, even a player who never touches anything attacks.
TEST(Simulator, AutoAttackPlaysAnyBandWithTheSettingOn) {
    SimOptions o = options(100, 1);
    o.players = {PlayerBand::Idle};
    o.maxSeconds = 30;
    o.autoAttack = true;
    std::ostringstream out;
    std::vector<SimResult> results = simulate(o, out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_GT(results[0].attacks, 10) << out.str();
    EXPECT_GT(results[0].figures.damageDealt, 0);
    EXPECT_NE(out.str().find("auto-attack on\n"), std::string::npos);
}

}  // namespace
}  // namespace xh
