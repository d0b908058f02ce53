// The result, revival and pause screens over a battle, and the way back to the hub.
#include <gtest/gtest.h>

#include "Scripts/battle/UI_Game.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Lian.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_Pause.h"
#include "Scripts/screens/UI_Relive.h"
#include "Scripts/screens/UI_Video.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/UiRect.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

// Battles are put under way and then lost, won, paused or left, and the tests read what the
// screens, the purse, the time scale and the host show afterwards. A test boots to the hub, calls
// inBattle to set the battle and the collected money, raises a screen through App or show(), and
// presses its controls by script. A result holds the game at time scale 0 and pays out only behind
// the transition that OK starts. Videos are asked for by a click and answered later through
// finishVideo, so the state between the two can be checked.
class ResultScreensTest : public test::ScreenFixture {
protected:
    // A battle that is under way, as the level buttons and the practice room start one.
    void inBattle(int index, int collected) {
        // The index goes in before startGame so that it is in place when the battle starts. Money
        // and result are written after it, so the test's own values stand whatever starting a
        // battle does to them.
        App::game_battle_index = index;
        app().startGame();
        App::game_get_money = collected;
        App::game_result = App::Result_type::Count;
    }
    UI_End& end() { return *app().ui_end; }
    // Where the OK control stands across the sheet once a frame has laid it out.
    float okX() {
        run("frames 1\n");
        GameObject* ok = end().gameObject().findChild("sheet")->findChild("btn_ok");
        return ok->getComponent<UiRect>()->position().x;
    }
};

}  // namespace

TEST_F(ResultScreensTest, ALossWithNothingCollectedOffersNoVideoAndShowsTheInterstitial) {
    bootToHub();
    inBattle(0, 0);
    app().resultGame(App::Result_type::Lose);
    EXPECT_TRUE(shown(&end()));
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    EXPECT_TRUE(end().img_lose->activeSelf());
    EXPECT_FALSE(end().img_win->activeSelf());
    EXPECT_EQ(text(end().txt_money), "+ 0");
    EXPECT_FALSE(end().btn_video->activeSelf());
    EXPECT_EQ(okX(), 0) << "alone, OK stands in the middle";
    // The interstitial belongs to the loss: the win in the next test counts none, while a loss
    // with money collected still shows one.
    EXPECT_EQ(hostCalls("ShowInterstitialAD"), 1);
}

TEST_F(ResultScreensTest, TheVideoMultipliesByFiveOnceAndOkGrantsItAtFullCover) {
    bootToHub();
    inBattle(1, 7);
    app().resultGame(App::Result_type::Win);
    EXPECT_EQ(text(end().txt_money), "+ 7");
    EXPECT_EQ(hostCalls("ShowInterstitialAD"), 0);
    EXPECT_EQ(okX(), 150) << "beside the video control";
    run("click UI_End.btnVideo\n");
    // The result's video goes straight to the host under index 10, with no UI_Video dialog in
    // between. The revival offer uses 11.
    EXPECT_EQ(host.lastVideoIndex(), 10);
    EXPECT_FALSE(shown(app().ui_video.get()));
    finishVideo(true);
    // 7 collected times 5 is 35. The total on the screen changes at once, but the purse does not
    // until OK.
    EXPECT_EQ(text(end().txt_money), "+ 35");
    EXPECT_FALSE(end().btn_video->activeSelf());
    EXPECT_EQ(okX(), 0) << "the video control used, OK moves to the middle";
    // The host reporting the same success again does not multiply again.
    AdsManager::Instance()->videoSuccess();
    // A second multiplication would show here as a factor other than 5, for example 25 with a
    // total of 175.
    EXPECT_EQ(end().endGetBs(), 5);
    EXPECT_EQ(end().endTotal(), 35);

    // The wait is split to look at both sides of the cover: 0.3 s is still before the grant, and
    // one more second is past it.
    run("click UI_End.btnOK\nwait 0.3\n");
    EXPECT_EQ(App::total_money(), 200) << "nothing is granted before the cover is opaque";
    EXPECT_TRUE(shown(&end()));
    run("wait 1\n");
    // The returning player starts with 200, and 200 + 35 = 235.
    EXPECT_EQ(App::total_money(), 235);
    EXPECT_FALSE(shown(&end()));
    EXPECT_FALSE(shown(app().ui_game.get()));
    EXPECT_TRUE(shown(app().ui_main.get()));
    EXPECT_EQ(text(app().ui_main->txt_money), "235");
    EXPECT_EQ(world.time().timeScale(), 1.0f);
}

// One way out of a result. A null master marks a practice battle, for which the hall's talk and
// the completion flag are not checked.
struct WayBack {
    int battle;
    App::Result_type result;
    const char* room;
    const char* master;  // the hall's first line once the disciple has walked in
    int complete;        // gk_complete of the battle afterwards
};

class ResultWayBackTest : public ResultScreensTest, public ::testing::WithParamInterface<WayBack> {};

TEST_P(ResultWayBackTest, OkLeadsBackToTheHallOrThePracticeRoom) {
    const WayBack& c = GetParam();
    bootToHub();
    // The battle sound has to be playing beforehand, or finding it stopped at the end would prove
    // nothing.
    app().as_battle->play();
    inBattle(c.battle, 3);
    app().resultGame(c.result);
    // The wait has to cover the transition and also the disciple's walk into the hall, because the
    // talk text is read right after it.
    run("click UI_End.btnOK\nwait 2.5\n");
    EXPECT_EQ(state()["screens"], nlohmann::json({"ui_main", c.room}));
    // The 3 collected are granted after a loss as well as a win: 200 + 3 = 203.
    EXPECT_EQ(App::total_money(), 203);
    EXPECT_FALSE(app().as_battle->isPlaying());
    if (c.master) {
        EXPECT_EQ(text(app().ui_dadian->txt_talk), c.master);
        EXPECT_EQ(App::getGkComplete(c.battle), c.complete);
        run("click UI_DaDian.btnTalk\n");
        EXPECT_EQ(text(app().ui_dadian->txt_talk), c.result == App::Result_type::Win ? "弟子明白！" : "弟子遵命！");
    }
}

// Battles 0 and 1 return to the hall, 100 and 101 to the practice room. Only the win leaves its
// level completed.
INSTANTIATE_TEST_SUITE_P(Battles, ResultWayBackTest,
                         ::testing::Values(WayBack{1, App::Result_type::Win, "ui_dadian", "不错！继续刻苦训练吧！", 1},
                                           WayBack{0, App::Result_type::Lose, "ui_dadian",
                                                   "罚你去魂技所参悟，等你参悟好再去挑战吧！", 0},
                                           WayBack{100, App::Result_type::Lose, "ui_lian", nullptr, 0},
                                           WayBack{101, App::Result_type::Lose, "ui_lian", nullptr, 0}));

TEST_F(ResultScreensTest, PauseHoldsTheBattleAndExitingGrantsNothing) {
    bootToHub();
    inBattle(101, 9);
    app().ui_pause->show();
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    run("click UI_Pause.btnContinue\n");
    EXPECT_FALSE(shown(app().ui_pause.get()));
    EXPECT_TRUE(shown(app().ui_game.get()));
    EXPECT_EQ(world.time().timeScale(), 1.0f);

    app().ui_pause->show();
    run("click UI_Pause.btnExit\n");
    // The 9 collected are dropped, because leaving by the pause screen passes no result.
    EXPECT_EQ(App::total_money(), 200);
    // Count is what inBattle wrote, so exiting recorded neither a win nor a loss.
    EXPECT_EQ(App::game_result, App::Result_type::Count);
    auto s = state();
    // Even a practice battle left this way comes back to the hall.
    EXPECT_EQ(s["screens"], nlohmann::json({"ui_main", "ui_dadian"}));
    EXPECT_EQ(world.time().timeScale(), 1.0f);
    seconds(2);
    EXPECT_EQ(text(app().ui_dadian->txt_talk), "要想成为玄衡王者，你要刻苦练习。");
}

TEST_F(ResultScreensTest, RefusingTheRevivalEndsTheBattleLost) {
    bootToHub();
    inBattle(2, 5);
    app().ui_relive->show();
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    // Refusing goes on to the ordinary lost result, with its interstitial, rather than back to the
    // hub.
    run("click UI_Relive.btnNo\n");
    EXPECT_FALSE(shown(app().ui_relive.get()));
    EXPECT_TRUE(shown(&end()));
    EXPECT_TRUE(end().img_lose->activeSelf());
    EXPECT_EQ(hostCalls("ShowInterstitialAD"), 1);
}

TEST_F(ResultScreensTest, TheRevivalVideoRevivesOnlyWhileTheOfferIsOpen) {
    bootToHub();
    inBattle(2, 5);
    app().ui_relive->show();
    run("click UI_Relive.btnVideo\n");
    EXPECT_EQ(host.lastVideoIndex(), 11);
    EXPECT_FALSE(shown(app().ui_video.get()));
    finishVideo(false);
    EXPECT_TRUE(shown(app().ui_relive.get())) << "a failed video keeps the offer";
    // The offer can be taken up again after a failure, and this second request is the one that
    // succeeds.
    run("click UI_Relive.btnVideo\n");
    finishVideo(true);
    EXPECT_FALSE(shown(app().ui_relive.get()));
    EXPECT_EQ(world.time().timeScale(), 1.0f) << "the battle goes on";

    // A success reported again later, with the game paused, must not revive anyone.
    app().ui_pause->show();
    // The pause makes a stray revival visible: resuming the battle would put the time scale back
    // to 1.
    AdsManager::Instance()->videoSuccess();
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    EXPECT_TRUE(shown(app().ui_pause.get()));
}
