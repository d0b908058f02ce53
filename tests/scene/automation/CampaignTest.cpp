// The campaign: whole runs from a fresh profile keep every invariant, and a run that breaks one
// leaves a trail that replays to the very state it ended in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "scene/automation/Campaign.h"
#include "tests/support/GameFixture.h"
#include "tests/support/Scratch.h"

using namespace xh;

namespace {

std::filesystem::path scratch(const std::string& name) {
    return test::scratchDir("xh_campaign_" + name);
}

CampaignOptions options(const std::filesystem::path& dir) {
    CampaignOptions o;
    o.dataDir = test::dataDir();
    o.assetDir = test::assetDir();
    o.trailDir = dir.string();
    o.jobs = 3;
    return o;
}

}  // namespace

// Three runs that watch every video, for the first quarter of an hour of play: agreement, help,
// news, the hall, story battle 0 won by the autopilot, its reward, equipment bought.
TEST(CampaignTest, ShortRunsKeepEveryInvariant) {
    auto dir = scratch("short");
    CampaignOptions o = options(dir);
    o.runs = 3;
    o.videoChance = 1;
    o.budgetHours = 0.25;
    std::ostringstream out, err;
    int code = runCampaign(o, true, (dir / "chart.svg").string(), out, err);
    auto report = nlohmann::json::parse(out.str());
    for (const auto& run : report["runs"]) EXPECT_EQ(run["failure"], "") << "seed " << run["seed"];
    ASSERT_EQ(code, 0) << err.str();
    EXPECT_EQ(report["failures"], 0);
    ASSERT_EQ(report["runs"].size(), 3u);
    for (const auto& run : report["runs"]) {
        EXPECT_EQ(run["outcome"], "budget");
        EXPECT_FALSE(run["first_win_seconds"][0].is_null()) << "battle 0 was not won";
        EXPECT_GE(run["won"], 1);
        EXPECT_GE(run["videos"], 2);  // the reward times five, an equipment upgrade
        EXPECT_GT(run["coins_spent"], 0);
        EXPECT_GE(run["seconds"], 0.25 * 3600);
    }
    EXPECT_EQ(report["summary"]["battle 0 first won at"]["runs"], 3);
    // Where the time and the coins went, and every battle with its try.
    for (const auto& run : report["runs"]) {
        double time = 0;
        for (const auto& [activity, seconds] : run["activity_seconds"].items()) time += seconds.get<double>();
        EXPECT_NEAR(time, run["seconds"].get<double>(), 1.0);
        EXPECT_GT(run["activity_seconds"]["story"], 600);
        EXPECT_GE(run["activity_seconds"]["videos"], 60);
        ASSERT_FALSE(run["battle_log"].empty());
        EXPECT_EQ(run["battle_log"][0]["battle"], 0);
        EXPECT_EQ(run["battle_log"][0]["attempt"], 1);
        EXPECT_EQ(run["battle_log"][0]["won"], true);
        // The reward taken five-fold: a fifth from the battle, the rest from the video.
        EXPECT_EQ(run["coins_earned_by"]["videos"].get<long long>(),
                  4 * run["coins_earned_by"]["story"].get<long long>());
        EXPECT_EQ(run["coins_spent_by"]["equipment"], run["coins_spent"]);
        EXPECT_EQ(run["player"], "skilled");
    }

    std::ifstream chart(dir / "chart.svg");
    std::string svg((std::istreambuf_iterator<char>(chart)), {});
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("battle 0 won"), std::string::npos);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    EXPECT_NE(svg.find("skills gate 40"), std::string::npos);
    EXPECT_NE(svg.find("Player time by activity"), std::string::npos);
}

// A battle limit of one minute turns the first story battle into a locked-up one: the run
// fails, and its trail, replayed from scratch, ends in the state the run ended in.
TEST(CampaignTest, FailedRunLeavesATrailThatReplaysToTheSamePoint) {
    auto dir = scratch("trail");
    CampaignOptions o = options(dir);
    o.runs = 1;
    o.seed = 5;
    o.battleLimitMinutes = 1;
    std::ostringstream out, err;
    EXPECT_EQ(runCampaign(o, false, "", out, err), 1);
    EXPECT_NE(out.str().find("battle 0 unfinished after 1 minutes"), std::string::npos) << out.str();
    auto trail = dir / "campaign-trail-seed5.txt";
    ASSERT_TRUE(std::filesystem::exists(trail)) << out.str();

    // A different construction seed: the trail's own seed line decides.
    HeadlessGame replay({.seed = 99, .dataDir = test::dataDir(), .assetDir = test::assetDir(), .player = std::nullopt});
    Automation automation(replay.build());
    addGameCommands(*replay.game, automation);
    automation.launchOnFirstCommand();
    std::ifstream in(trail);
    std::ostringstream replayOut, replayErr;
    // The trail ends with a check of the run's final state hash.
    ASSERT_EQ(automation.run(in, replayOut, replayErr), 0) << replayErr.str();
    auto state = nlohmann::json::parse(replayOut.str());
    EXPECT_EQ(state["battle"]["game_battle_index"], 0);
    EXPECT_EQ(state["battle"]["game_is_win"], 0);  // still fighting
}
