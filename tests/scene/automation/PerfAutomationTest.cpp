// The `crowd` command and the "perf" part of `state`.
#include <gtest/gtest.h>

#include "Scripts/battle/UI_Game.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

// Runs a battle through script commands and checks the crowd against both the live UI_Game object
// and the "perf" block of the state report, from filling the field to switching the crowd off and
// refusing bad arguments.
class PerfAutomationTest : public test::ScreenFixture {};

}  // namespace

TEST_F(PerfAutomationTest, CrowdKeepsTheFieldFullAndStateReportsTheSteps) {
    bootToHub();
    run("battle 100\ncrowd 40\nwait 0.5\n");
    UI_Game* game = UI_Game::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->waves_held);
    // Enemies that fall are replaced at once: the field holds the target, no more (no waves).
    for (int i = 0; i < 3; ++i) {
        run("wait 0.2\n");
        int kept = game->liveEnemyCount();
        Transform* first = game->sp_layer->transform().childCount() ? game->sp_layer->transform().child(0) : nullptr;
        if (first) world.destroy(&first->gameObject());
        run("wait 0.1\n");
        EXPECT_EQ(kept, 40);
        EXPECT_EQ(game->liveEnemyCount(), 40);
    }
    run("wait 5\n");
    nlohmann::json p = state()["perf"];
    EXPECT_EQ(p["enemies"], 40);
    EXPECT_EQ(p["crowd"], 40);
    EXPECT_EQ(p["steps"], 250);  // the last 250 fixed steps
    EXPECT_GT(p["step_ms_median"].get<double>(), 0);
    EXPECT_GE(p["step_ms_p99"].get<double>(), p["step_ms_median"].get<double>());
    // The whole update: 250 frames of 1/60 s ran about 208 steps of 0.02 s, and a frame's work
    // holds its steps' work.
    EXPECT_EQ(p["frames"], 250);
    EXPECT_GE(p["update_ms_p99"].get<double>(), p["update_ms_median"].get<double>());
    EXPECT_GE(p["update_ms_per_step"].get<double>() * 1.001, p["step_ms_median"].get<double>() * 0.5);
    EXPECT_GT(p["objects"].get<int>(), 40);
    EXPECT_TRUE(p["shots"].is_number());

    run("crowd off\n");
    EXPECT_FALSE(game->waves_held);
    EXPECT_EQ(state()["perf"]["crowd"], 0);

    for (const char* bad : {"crowd\n", "crowd -1\n", "crowd lots\n", "crowd 20001\n", "crowd 5 6\n"}) {
        std::string err;
        EXPECT_EQ(runFailing(bad, err), 2) << bad;
        EXPECT_NE(err.find("crowd: expected"), std::string::npos) << bad << " -> " << err;
    }
}

TEST_F(PerfAutomationTest, CrowdZeroKeepsAnEmptyFieldWithWavesAndTimerHeldUntilOff) {
    // A story battle with its timer running: crowd 0 stops the clock at once and lets no
    // enemy in, for as long as the waves would have filled the field many times over.
    bootToHub();
    run("battle 0\ncrowd 0\n");
    UI_Game* game = UI_Game::Instance();
    ASSERT_NE(game, nullptr);
    const int timer = game->GameTime;
    run("wait 60\n");
    EXPECT_TRUE(game->waves_held);
    EXPECT_EQ(game->GameTime, timer);
    EXPECT_EQ(game->liveEnemyCount(), 0);
    nlohmann::json p = state()["perf"];
    EXPECT_EQ(p["enemies"], 0);
    EXPECT_EQ(p["crowd"], 0);

    // Only off gives the field back to the waves.
    run("crowd off\nwait 5\n");
    EXPECT_FALSE(game->waves_held);
    EXPECT_LT(game->GameTime, timer);
    EXPECT_GT(game->liveEnemyCount(), 0);
}
