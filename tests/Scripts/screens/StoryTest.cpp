// Down the mountain, the hall's talks and level list, and the practice room.
#include <gtest/gtest.h>

#include "Scripts/battle/UI_Game.h"
#include "Scripts/screens/ImgGK.h"
#include "Scripts/screens/UI_Change.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_Lian.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_Video.h"
#include "Scripts/screens/UI_XiaShan.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

// The story runs between two screens: a trip down the mountain brings news and can open the next
// stage, and the hall has the master speak of that stage and offers its levels. Both work from the
// stage in App::game_gk_open and the completion flags, which the tests set directly to reach a
// given point. The hall talks only after the disciple has walked in, and the trip reports only
// after its two seconds, so the waits matter. The practice room at the end starts its battles
// without the story.
class StoryTest : public test::ScreenFixture {
protected:
    UI_DaDian& hall() { return *app().ui_dadian; }
    UI_XiaShan& trip() { return *app().ui_xiashan; }
    // Opens the hall and waits for the disciple to walk in.
    void enterHall() {
        // The walk is still going on at 0.5 s and over by 1.7 s. The hub has to be showing, so a
        // test that enters twice must close the hall in between.
        run("click UI_Main.btnMain 10\nwait 1.7\n");
        // A failed ASSERT returns from this helper only; the test that called it goes on.
        ASSERT_TRUE(shown(hall().talk_layer));
    }
    // Writes all three flags, so nothing is left over from the previous case in a table.
    void setCompleted(bool c0, bool c1, bool c2) {
        App::setGkComplete(0, c0);
        App::setGkComplete(1, c1);
        App::setGkComplete(2, c2);
    }
    // Counts what is visible on the screen, so the level list has to be open; with it closed the
    // count is 0.
    int levelButtonsShown() {
        int n = 0;
        for (auto& gk : hall().img_gk) n += shown(gk.get());
        return n;
    }
};

}  // namespace

TEST_F(StoryTest, ANewPlayerHearsTheMasterThenTheFirstTripOpensTheFirstLevel) {
    bootToHub();
    run("click UI_Main.btnMain 10\nwait 0.5\n");
    EXPECT_FALSE(shown(hall().talk_layer)) << "the talk waits for the disciple to walk in";
    // The clip is "xz" during the walk and "dj" once the disciple stands at x = -20.
    EXPECT_EQ(hall().role_clip, "xz");
    run("wait 1.2\n");
    EXPECT_EQ(hall().role_clip, "dj");
    EXPECT_FLOAT_EQ(hall().sp_role->transform().localPosition().x, -20);
    EXPECT_EQ(text(hall().txt_talk), "要想成为玄衡王者，你要刻苦练习。");
    // Head 1 goes with the master's lines and head 0 with the disciple's; exactly one of them is
    // active.
    EXPECT_TRUE(hall().img_head[1]->activeSelf());
    EXPECT_FALSE(hall().img_head[0]->activeSelf());
    run("click UI_DaDian.btnTalk\n");
    EXPECT_EQ(text(hall().txt_talk), "弟子明白！");
    EXPECT_TRUE(hall().img_head[0]->activeSelf());
    EXPECT_FALSE(hall().img_head[1]->activeSelf());
    run("click UI_DaDian.btnTalk\n");
    EXPECT_FALSE(shown(hall().talk_layer));
    EXPECT_TRUE(shown(hall().btn_close));
    EXPECT_FALSE(shown(hall().btn_info)) << "no level list before the story begins";
    // Called directly because the control is hidden by now. A press past the last line must
    // neither move the index beyond 2 nor bring the talk back.
    hall().btnTalk();
    EXPECT_EQ(hall().talkIndex(), 2);
    EXPECT_FALSE(shown(hall().talk_layer));

    run("click UI_DaDian.btnClose\nclick UI_Main.btnMain 12\nclick UI_XiaShan.btnPress 0\n");
    EXPECT_TRUE(shown(trip().ts_layer));
    // 1.9 s falls just short of the two-second trip, and the further 0.2 s carries it past the
    // end.
    seconds(1.9);
    EXPECT_EQ(notice(), "");
    seconds(0.2);
    EXPECT_FALSE(shown(trip().ts_layer));
    EXPECT_EQ(notice(), "学院的入门考试就要开始了，快去吧。");
    // The trip itself moves the stage from 0 to 1; no battle is needed for that.
    EXPECT_EQ(App::game_gk_open(), 1);

    run("click UI_TS.btnClose\nclick UI_XiaShan.btnClose\n");
    enterHall();
    // Two presses end the talk, and only then is the level list's control there to press.
    run("click UI_DaDian.btnTalk\nclick UI_DaDian.btnTalk\nclick UI_DaDian.btnInfo\n");
    EXPECT_EQ(levelButtonsShown(), 1);
    EXPECT_TRUE(shown(hall().img_gk[0].get()));
}

TEST_F(StoryTest, TheTripBringsItsNewsAfterExactlyOneHundredSteps) {
    bootToHub();
    run("click UI_Main.btnMain 12\nclick UI_XiaShan.btnPress 0\n");
    int arrived = 0;
    // Only fixed steps are run, so the count does not depend on frames. The limit of 150 ends the
    // loop if the news never comes, and arrived then stays 0.
    for (int step = 1; step <= 150 && arrived == 0; ++step) {
        world.fixedStepOnce();
        if (!shown(trip().ts_layer)) arrived = step;
    }
    // 100 steps of 0.02 s make the two seconds of the trip.
    EXPECT_EQ(arrived, 100);
    EXPECT_EQ(notice(), "学院的入门考试就要开始了，快去吧。");
}

TEST_F(StoryTest, NewsDependOnTheStageAndTheLevelsCompleted) {
    struct Case {
        int stage;
        bool c0, c1, c2;
        const char* news;
        int next;
    };
    // Stage n waits for level n - 1. Until that is completed the news is a reminder and the stage
    // stays; once it is, stages 1 and 2 move on by one. So stage 1 with c0 false stays 1, and with
    // c0 true becomes 2. Stage 3 has no successor.
    const Case cases[] = {
        {0, false, false, false, "学院的入门考试就要开始了，快去吧。", 1},
        {1, false, false, false, "十万火急，快去<color=#FFFF00FF>学院</color>参加入门考试吧。", 1},
        {1, true, false, false, "附近有万年灵兽的气息，很多魂师都赶过去了，快去学院看看吧。", 2},
        {2, true, false, false, "十万火急，快去<color=#FFFF00FF>学院</color>汇报万年灵兽的事情吧。", 2},
        {2, true, true, false, "听说你战胜了万年灵兽，一位老前辈前来挑战。", 3},
        {3, true, true, false, "十万火急，快去<color=#FFFF00FF>大殿</color>去学院吧，有人在等你！", 3},
        {3, true, true, true, "大陆一切太平，没有什么新消息。", 3},
        // Any stage past the chapters is the story's end, whatever is completed.
        {5, true, true, true, "大陆一切太平，没有什么新消息。", 5},
        {4, false, false, false, "大陆一切太平，没有什么新消息。", 4},
        {-1, false, false, false, "大陆一切太平，没有什么新消息。", -1},
    };
    bootToHub();
    run("click UI_Main.btnMain 12\n");
    for (const Case& c : cases) {
        App::game_gk_open(c.stage);
        setCompleted(c.c0, c.c1, c.c2);
        // Called directly, which spares each case the two-second trip.
        trip().makeMessage();
        EXPECT_EQ(notice(), c.news) << c.stage << c.c0 << c.c1 << c.c2;
        EXPECT_EQ(App::game_gk_open(), c.next) << c.stage << c.c0 << c.c1 << c.c2;
        closeNotice();
    }
}

TEST_F(StoryTest, TheMasterSpeaksOfTheStageAndTheDiscipleAnswers) {
    struct Case {
        int stage;
        bool c0, c1, c2;
        const char* master;
        const char* answer;
    };
    const char* practise = "要想成为玄衡王者，你要刻苦练习。";
    // In stages 1 to 3 the master repeats the stage's news while level n - 1 is open, and
    // otherwise tells the disciple to practise. The answer depends on the stage alone, so it is
    // the same whether or not the level is completed.
    const Case cases[] = {
        {1, false, false, false, "学院的入门考试就要开始了，快去吧。", "弟子遵命！"},
        {1, true, false, false, practise, "弟子遵命！"},
        {2, true, false, false, "附近有万年灵兽的气息，很多魂师都赶过去了，快去学院看看吧。", "弟子遵命！"},
        {2, true, true, false, practise, "弟子遵命！"},
        {3, true, true, false, "听说你战胜了万年灵兽，一位老前辈前来挑战。", "弟子遵命！"},
        {3, true, true, true, practise, "弟子遵命！"},
        {5, true, true, true, practise, "弟子明白！"},  // the story's end
        {9, false, false, false, practise, "弟子明白！"},
        {-2, false, false, false, practise, "弟子明白！"},
    };
    bootToHub();
    for (const Case& c : cases) {
        App::game_gk_open(c.stage);
        setCompleted(c.c0, c.c1, c.c2);
        enterHall();
        EXPECT_EQ(text(hall().txt_talk), c.master) << c.stage << c.c0 << c.c1 << c.c2;
        run("click UI_DaDian.btnTalk\n");
        EXPECT_EQ(text(hall().txt_talk), c.answer) << c.stage;
        run("click UI_DaDian.btnTalk\nclick UI_DaDian.btnInfo\n");
        // Stages 0 to 3 show as many buttons as their number. Any other stage shows all three, for
        // example 9 or -2.
        EXPECT_EQ(levelButtonsShown(), c.stage >= 0 && c.stage <= 3 ? c.stage : 3) << c.stage;
        // Both the list and the hall are closed, so that the next case can enter from the hub.
        run("click UI_DaDian.btnInfo_close\nclick UI_DaDian.btnClose\n");
    }
}

TEST_F(StoryTest, AskingToJoinOnlyShowsItsNotice) {
    bootToHub();
    run("click UI_Main.btnMain 12\nclick UI_XiaShan.btnPress 1\n");
    EXPECT_EQ(notice(), "看来你的实力还要继续练，才能加入我们学院。");
    closeNotice();
    // There is no choice 7. The wait is longer than a trip, so one started by mistake would have
    // brought its news by then.
    trip().btnPress(7);
    seconds(2.5);
    EXPECT_EQ(notice(), "");
    EXPECT_EQ(App::game_gk_open(), 0);
}

TEST_F(StoryTest, LeavingDuringTheTripBringsNoNews) {
    bootToHub();
    run("click UI_Main.btnMain 12\nclick UI_XiaShan.btnPress 0\nwait 1\nclick UI_XiaShan.btnClose\nwait 3\n");
    EXPECT_EQ(notice(), "");
    // Coming back must not pick up the abandoned trip either, hence a second wait after reopening.
    run("click UI_Main.btnMain 12\n");
    EXPECT_FALSE(shown(trip().ts_layer));
    seconds(3);
    EXPECT_EQ(notice(), "");
    EXPECT_EQ(App::game_gk_open(), 0);
}

TEST_F(StoryTest, TheTripWaitsWhileTheGameIsPaused) {
    bootToHub();
    run("click UI_Main.btnMain 12\nclick UI_XiaShan.btnPress 0\nwait 1\n");
    world.time().setTimeScale(0);
    // These three seconds would be plenty for the rest of the trip, but at time scale 0 they do
    // not count. The 1 s before and the 1.1 s after add up to the two needed.
    seconds(3);
    EXPECT_EQ(notice(), "");
    world.time().setTimeScale(1);
    seconds(1.1);
    EXPECT_EQ(App::game_gk_open(), 1);
}

TEST_F(StoryTest, ABattleReportBringsPraiseOrPunishment) {
    bootToHub();
    App::game_gk_open(1);
    enterHall();
    // Leaves the level list open, so that the first report has something to close.
    run("click UI_DaDian.btnTalk\nclick UI_DaDian.btnTalk\nclick UI_DaDian.btnInfo\n");
    struct Case {
        int outcome;
        const char* master;
        const char* answer;
    };
    // Outcome 1 is a win and 0 a loss. Both run in the same hall without reopening it, so the
    // second report also shows that the talk can start anew.
    for (Case c : {Case{1, "不错！继续刻苦训练吧！", "弟子明白！"},
                   Case{0, "罚你去魂技所参悟，等你参悟好再去挑战吧！", "弟子遵命！"}}) {
        hall().dealBattle(c.outcome);
        EXPECT_FALSE(shown(hall().info_layer));
        EXPECT_TRUE(shown(hall().talk_layer));
        EXPECT_EQ(text(hall().txt_talk), c.master);
        EXPECT_TRUE(hall().img_head[1]->activeSelf());
        run("click UI_DaDian.btnTalk\n");
        EXPECT_EQ(text(hall().txt_talk), c.answer);
        EXPECT_TRUE(hall().img_head[0]->activeSelf());
        run("click UI_DaDian.btnTalk\n");
        EXPECT_TRUE(shown(hall().btn_info));
    }
}

TEST_F(StoryTest, ALevelButtonStartsItsBattleAtOnce) {
    bootToHub();
    App::game_gk_open(3);
    // At stage 3 all three buttons are there, but only the first level is completed, so the
    // completion mark must differ between buttons.
    setCompleted(true, false, false);
    enterHall();
    run("click UI_DaDian.btnTalk\nclick UI_DaDian.btnTalk\nclick UI_DaDian.btnInfo\n");
    EXPECT_TRUE(hall().img_gk[0]->img_complete->activeSelf());
    EXPECT_FALSE(hall().img_gk[1]->img_complete->activeSelf());
    // Button 2 is pressed although level 1 is not completed: an open stage is enough to start a
    // battle.
    run("click ImgGK[2].btnGK\n");
    EXPECT_EQ(App::game_battle_index, 2);
    EXPECT_TRUE(shown(app().ui_game.get()));
    EXPECT_FALSE(shown(app().ui_main.get()));
    EXPECT_FALSE(shown(&hall()));
    EXPECT_FALSE(shown(app().ui_change.get())) << "no transition";
}

TEST_F(StoryTest, ThePracticeRoomStartsTheAdvancedBattleOnlyAfterTheVideo) {
    bootToHub();
    // Control 0 of the video dialog closes it and control 1 plays the video.
    run("click UI_Main.btnMain 1\nclick UI_Lian.btnPress 1\nclick UI_Video.btnVideo 0\n");
    EXPECT_TRUE(shown(app().ui_lian.get())) << "closing the dialog leaves the room open";
    run("click UI_Lian.btnPress 1\nclick UI_Video.btnVideo 1\n");
    finishVideo(false);
    EXPECT_TRUE(shown(app().ui_lian.get()));
    EXPECT_FALSE(shown(app().ui_game.get()));
    // The failed video left the dialog open, so this press asks for another one directly.
    run("click UI_Video.btnVideo 1\n");
    finishVideo(true);
    EXPECT_EQ(App::game_battle_index, 101);
    EXPECT_FALSE(shown(app().ui_lian.get()));
    EXPECT_TRUE(shown(app().ui_game.get()));
}

TEST_F(StoryTest, ThePracticeRoomStartsThePlainBattleAtOnce) {
    bootToHub();
    run("click UI_Main.btnMain 1\nclick UI_Lian.btnPress 0\n");
    EXPECT_EQ(App::game_battle_index, 100);
    EXPECT_FALSE(shown(app().ui_lian.get()));
    EXPECT_TRUE(shown(app().ui_game.get()));
    app().ui_lian->show();
    // There is no choice 2, so the room must stay open and start nothing.
    app().ui_lian->btnPress(2);
    EXPECT_TRUE(shown(app().ui_lian.get()));
}
