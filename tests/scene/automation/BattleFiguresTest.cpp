// The battle's figures as a player and the tools meet them: the result's added lines after a
// defeat (the coins left lying told, and lost), the practice bests kept in the profile, and the
// autopilot's bands of players.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Relive.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/ui/Text.h"
#include "scene/automation/Autopilot.h"
#include "tests/support/GameFixture.h"

namespace xh {
namespace {

class BattleFiguresTest : public test::GameFixture {
protected:
    bool resultShown() const {
        App* app = App::Instance();
        return app->ui_end && app->ui_end->gameObject().activeInHierarchy();
    }
    // Plays on (declining the revival) until the result screen shows.
    void untilResult(double limit) {
        for (double t = 0; t < limit && !resultShown(); t += 1) {
            seconds(1);
            App* app = App::Instance();
            if (app->ui_relive && app->ui_relive->gameObject().activeInHierarchy()) run("call UI_Relive.btnNo\n");
        }
        ASSERT_TRUE(resultShown());
    }
    std::string tallyText(size_t i) const { return App::Instance()->ui_end->txt_tally[i]->text; }
};

TEST_F(BattleFiguresTest, ADefeatTellsTheBattleAndTheCoinsLeftLying) {
    bootReturning();
    // The autopilot fights a while, then the disciple stands still and falls.
    run("battle 0\nbot on\n");
    seconds(90);
    run("bot off\n");
    untilResult(300);
    UI_Game& game = *App::Instance()->ui_game;
    const BattleTally& t = game.tally;
    EXPECT_EQ(App::game_result, App::Result_type::Lose);
    EXPECT_TRUE(t.ended);
    EXPECT_GT(t.kills, 0);
    EXPECT_GT(t.damage_dealt, 0);
    EXPECT_EQ(t.damage_taken, App::base_hp_add);  // one life, all of it
    EXPECT_EQ(t.coins, App::game_get_money);
    EXPECT_EQ(t.coins_left, game.coinsOnFloor());
    EXPECT_GT(t.coins_left, 0) << "the autopilot leaves some coins lying in 90 s";
    ASSERT_EQ(t.falls.size(), 1u);
    EXPECT_NE(t.falls[0].cause, "?");
    EXPECT_NEAR(t.falls[0].seconds, t.seconds, 1.1);

    EXPECT_EQ(tallyText(0), "用时 " + UI_Game::TimeToString(t.seconds) + "\n击败 " + std::to_string(t.kills));
    EXPECT_NE(tallyText(2).find("遗落元宝 " + std::to_string(t.coins_left) + "（已失去）"), std::string::npos);
    // The result's own lines stay: the coins collected, nothing more is paid for the floor.
    EXPECT_EQ(App::Instance()->ui_end->txt_money->text, "+ " + std::to_string(App::game_get_money));
    const int32_t before = App::total_money();
    run("click UI_End.btnOK\n");
    seconds(3);
    EXPECT_EQ(App::total_money(), before + t.coins);

    // `state` shows the same tally.
    auto state = nlohmann::json::parse(run("state\n"));
    EXPECT_EQ(state["battle"]["tally"]["kills"], t.kills);
    EXPECT_EQ(state["battle"]["tally"]["coins_left"], t.coins_left);
}

TEST_F(BattleFiguresTest, PracticeBestsAreKeptAndNeverLowered) {
    bootReturning();
    run("battle 100\nbot on\n");
    seconds(40);
    run("bot off\n");
    untilResult(300);
    const int32_t bestSeconds = App::practice_best_seconds(), bestKills = App::practice_best_kills();
    EXPECT_EQ(bestSeconds, static_cast<int32_t>(App::Instance()->ui_game->tally.seconds));
    EXPECT_EQ(bestKills, App::Instance()->ui_game->tally.kills);
    EXPECT_GT(bestKills, 0);
    EXPECT_NE(tallyText(0).find("最佳用时 " + UI_Game::TimeToString(static_cast<float>(bestSeconds))),
              std::string::npos);
    EXPECT_NE(tallyText(1).find("最多击败 " + std::to_string(bestKills)), std::string::npos);

    // A shorter one with nothing defeated leaves both as they were.
    run("click UI_End.btnOK\n");
    seconds(3);
    run("battle 100\n");
    untilResult(300);
    EXPECT_EQ(App::practice_best_seconds(), bestSeconds);
    EXPECT_EQ(App::practice_best_kills(), bestKills);
}

TEST_F(BattleFiguresTest, BandsPlayAsTheirNamesSay) {
    bootReturning();
    run("battle 0\nbot on idle\n");
    SpRole& hero = *App::Instance()->ui_game->sp_role;
    // Enemies may push it about, but its hand never touches the stick nor the attack.
    for (int i = 0; i < 10; ++i) {
        seconds(1);
        EXPECT_FALSE(hero.joysk->hasOverride());
    }
    EXPECT_EQ(hero.attacks, 0);

    // The masher presses once a frame whatever it meets, and stays where it stands.
    run("bot on masher\n");
    frames(120);
    EXPECT_EQ(hero.attacks, 120);
    auto state = nlohmann::json::parse(run("state\n"));
    EXPECT_EQ(state["bot"]["player"], "masher");
    EXPECT_EQ(state["bot"]["presses"], 120);
}

TEST(PlayerBands, ListsAreReadWholeOrNotAtAll) {
    struct Case {
        const char* text;
        std::optional<std::vector<PlayerBand>> bands;
    };
    const Case cases[] = {
        {"skilled", std::vector<PlayerBand>{PlayerBand::Skilled}},
        {"idle,masher,casual", std::vector<PlayerBand>{PlayerBand::Idle, PlayerBand::Masher, PlayerBand::Casual}},
        {"casual,casual", std::nullopt},
        {"casual,", std::nullopt},
        {"", std::nullopt},
        {"Casual", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseBands(c.text), c.bands) << c.text;
}

}  // namespace
}  // namespace xh
