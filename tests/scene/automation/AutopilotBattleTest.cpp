// Whole story battles played by the autopilot through the automation interface.
#include <iostream>

#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/App.h"
#include "Scripts/screens/UI_Relive.h"
#include "tests/support/GameFixture.h"

using namespace xh;

namespace {

class AutopilotBattleTest : public test::GameFixture {
protected:
    // Plays story battle 0 to its result (the timer is 600 s; the boss follows).
    App::Result_type playBattle0(const std::string& profile) {
        bootReturning();
        run(profile + "battle 0\nbot on\n");
        for (int i = 0; i < 90 && App::game_result == App::Result_type::Count; ++i) {
            seconds(10);
            // A fallen disciple is offered a revival by video; the bot declines it.
            App* app = App::Instance();
            if (app->ui_relive && app->ui_relive->gameObject().activeInHierarchy()) run("call UI_Relive.btnNo\n");
        }
        return App::game_result;
    }
};

TEST_F(AutopilotBattleTest, ATrainedDiscipleWinsStoryBattle0) {
    App::Result_type r = playBattle0(
        "set value_game0 800\nset value_game1 300\nset value_game2 40\nset value_game3 8\n"
        "set value_game6 50\nset value_game7 20\nset skill_level0 3\nset skill_level3 2\n"
        "set skill_level4 2\nset skill_level7 2\n");
    EXPECT_EQ(r, App::Result_type::Win);
    EXPECT_GT(App::game_get_money, 0);
    std::cout << "trained: " << (r == App::Result_type::Win ? "win" : "loss") << ", coins " << App::game_get_money
              << std::endl;
}

TEST_F(AutopilotBattleTest, AFreshDiscipleFinishesStoryBattle0) {
    App::Result_type r = playBattle0("");
    EXPECT_NE(r, App::Result_type::Count);
    EXPECT_NE(UI_Game::Instance()->game_is_win, UI_Game::WinType::None);
    std::cout << "fresh: " << (r == App::Result_type::Win ? "win" : "loss") << ", coins " << App::game_get_money
              << std::endl;
}

}  // namespace
