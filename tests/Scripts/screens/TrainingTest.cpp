// Attribute training: chores, their countdowns, finishing at once and the reward.
#include <gtest/gtest.h>

#include "Scripts/screens/BtnValueUp.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "Scripts/screens/UI_Video.h"
#include "platform/ui/Image.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

// A chore goes from idle to a countdown, then to a result that waits to be collected, and the
// tests follow it by script and by fixed steps. Money or a video can end the countdown early, and
// another video can double the result. The attribute and the chore's level are written only when
// the result is collected, so leaving before that loses both. level_up_state is 1 while a chore
// runs and 0 otherwise, including while its result waits.
class TrainingTest : public test::ScreenFixture {
protected:
    UI_ValueUp& training() { return *app().ui_value_up; }
    // Chores have the same index as the base value they raise, 0 to 3, which is why the tests use
    // one number for both.
    BtnValueUp& chore(int i) { return *training().btn_value_up[static_cast<size_t>(i)]; }
    // Starts from the hub, since the first click opens the training screen there.
    void openAndStart(int i) { run("click UI_Main.btnMain 0\nclick BtnValueUp[" + std::to_string(i) + "].btnPress\n"); }
};

}  // namespace

TEST_F(TrainingTest, AFreshChoreTakesTenSecondsAndTheNextOneTwenty) {
    bootToHub();
    run("click UI_Main.btnMain 0\n");
    const char* names[4] = {"生命", "魂力", "攻击", "防御"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text(chore(i).txt_time), "耗时10秒");
        EXPECT_EQ(text(chore(i).txt_add), std::string(names[i]) + "+1");
        EXPECT_EQ(text(chore(i).txt_value),
                  "当前" + std::string(names[i]) + ": " + std::to_string(App::getBaseValue(i)));
        EXPECT_EQ(chore(i).level_up_state, 0);
    }
    run("click BtnValueUp[2].btnPress\n");
    EXPECT_TRUE(shown(chore(2).img_lan));
    EXPECT_TRUE(shown(training().make_layer));
    // One second more than the ten of a first chore, so the countdown is certainly over.
    seconds(11);
    EXPECT_TRUE(shown(training().end_layer));
    EXPECT_FALSE(shown(training().make_layer));
    EXPECT_EQ(text(training().txt_end[0]), "完成 砍柴");
    EXPECT_EQ(text(training().txt_end[1]), "攻击 +1");
    run("click UI_ValueUp.btnEnd 0\n");
    EXPECT_FALSE(shown(training().end_layer));
    // Collecting raises the attribute from 10 to 11 and the chore's level from 0 to 1, and that
    // level lengthens the next countdown to 20 s.
    EXPECT_EQ(App::getBaseValue(2), 11);
    EXPECT_EQ(App::getValueUpLv(2), 1);
    EXPECT_EQ(text(chore(2).txt_time), "耗时20秒");
    EXPECT_EQ(text(chore(2).txt_value), "当前攻击: 11");
    EXPECT_EQ(chore(2).currentTime(), 20);
    // Each chore has its own level, so the others still take ten seconds.
    EXPECT_EQ(text(chore(1).txt_time), "耗时10秒");
}

TEST_F(TrainingTest, EachSecondIsFiftyStepsSoATenSecondChoreEndsAfterFiveHundred) {
    bootToHub();
    openAndStart(0);
    std::vector<int> ticks;  // fixed steps at which a second was counted
    int last = chore(0).currentTime();
    int ended = 0;
    // The limit lies 100 steps beyond the expected end, so a late finish is caught by the checks
    // below instead of looping on.
    for (int step = 1; step <= 600 && !shown(training().end_layer); ++step) {
        world.fixedStepOnce();
        if (chore(0).currentTime() != last) {
            ticks.push_back(step);
            last = chore(0).currentTime();
            // The bar shows the share of time left, 0.7 with 7 of 10 seconds to go. It is not
            // compared at zero, when the chore has ended.
            if (last > 0) {
                EXPECT_FLOAT_EQ(chore(0).img_time->fillAmount, static_cast<float>(last) / 10);
            }
        }
        if (shown(training().end_layer)) ended = step;
    }
    ASSERT_EQ(ticks.size(), 10u);
    int previous = 0;
    for (int t : ticks) {
        // Checking each gap, and not just the sum, catches a first second that is short or long
        // even if the total came out at 500.
        EXPECT_EQ(t - previous, 50) << "a second of the countdown is 50 steps of 0.02 s, no more";
        previous = t;
    }
    EXPECT_EQ(ended, 500);
}

class TrainingPayTest : public TrainingTest, public ::testing::WithParamInterface<int> {};

TEST_P(TrainingPayTest, FinishingAtOnceCostsExactlyTwoHundred) {
    const int money = GetParam();
    // 200 is exactly enough and leaves 0; with 199 the purse stays as it is and the chore goes on.
    const bool finishes = money >= 200;
    bootToHub();
    App::total_money(money);
    openAndStart(3);
    run("click UI_ValueUp.btnMake 0\n");
    EXPECT_EQ(shown(training().end_layer), finishes);
    EXPECT_EQ(App::total_money(), finishes ? money - 200 : money);
    EXPECT_EQ(notice(), finishes ? "" : "元宝不足");
    // The chore is idle again as soon as the result opens, before anything is collected.
    EXPECT_EQ(chore(3).level_up_state, finishes ? 0 : 1);
    if (finishes) {
        EXPECT_EQ(text(app().ui_main->txt_money), std::to_string(money - 200));
        EXPECT_EQ(text(training().txt_end[0]), "完成 挑水");
    }
}

INSTANTIATE_TEST_SUITE_P(Money, TrainingPayTest, ::testing::Values(200, 199));

TEST_F(TrainingTest, TheVideoFinishesTheChoreAndClosesItsDialog) {
    bootToHub();
    openAndStart(1);
    run("click UI_ValueUp.btnMake 1\nclick UI_Video.btnVideo 1\n");
    finishVideo(true);
    EXPECT_TRUE(shown(training().end_layer));
    EXPECT_FALSE(shown(app().ui_video.get()));
    EXPECT_EQ(text(training().txt_end[0]), "完成 做饭");
    // The video takes the place of the payment, so the 200 are untouched.
    EXPECT_EQ(App::total_money(), 200);
}

// The parameter says whether the chore is started again before the late answer arrives.
class TrainingLateVideoTest : public TrainingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TrainingLateVideoTest, AVideoThatAnswersAfterTheChoreEndedChangesNothing) {
    // The countdown ends while the video plays; the player collects; then the late success,
    // with the chore idle or started again.
    const bool startAgain = GetParam();
    bootToHub();
    openAndStart(2);
    run("click UI_ValueUp.btnMake 1\nclick UI_Video.btnVideo 1\n");
    // The video is still unanswered here, and the countdown reaches its end underneath it.
    seconds(11);
    ASSERT_TRUE(shown(training().end_layer));
    run("click UI_ValueUp.btnEnd 0\n");
    ASSERT_EQ(App::getBaseValue(2), 11);
    if (startAgain) run("click BtnValueUp[2].btnPress\n");
    // This success was asked for by a run that is already collected. It must not finish the new
    // run or reopen the old result.
    finishVideo(true);
    EXPECT_FALSE(shown(training().end_layer)) << "the result opened again";
    EXPECT_EQ(chore(2).level_up_state, startAgain ? 1 : 0);
    // Still 11 and level 1: a second grant would have made them 12 and 2.
    EXPECT_EQ(App::getBaseValue(2), 11);
    EXPECT_EQ(App::getValueUpLv(2), 1);
}

INSTANTIATE_TEST_SUITE_P(Chore, TrainingLateVideoTest, ::testing::Bool());

TEST_F(TrainingTest, ADoublingVideoThatAnswersAfterTheCollectDoublesNothing) {
    bootToHub();
    openAndStart(0);
    // Finishes the chore at once and asks for the doubling video, whose answer is left open.
    run("click UI_ValueUp.btnMake 0\nclick UI_ValueUp.btnEnd 1\nclick UI_Video.btnVideo 1\n");
    // A phone's video may answer after the game resumed and the player went on: collect, start
    // the chore again and finish it at once (the stand-in covers the screen, so the handlers
    // are called directly).
    training().btnEnd(0);
    chore(0).btnPress();
    training().btnMake(0);
    finishVideo(true);
    EXPECT_EQ(text(training().txt_end[1]), "生命 +1");
    training().btnEnd(0);
    EXPECT_EQ(App::getBaseValue(0), 202);
}

class TrainingRewardTest : public TrainingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TrainingRewardTest, DoublingGivesTwoPointsAndStillOneLevel) {
    const bool doubled = GetParam();
    bootToHub();
    openAndStart(0);
    run("click UI_ValueUp.btnMake 0\n");
    if (doubled) {
        run("click UI_ValueUp.btnEnd 1\nclick UI_Video.btnVideo 1\n");
        finishVideo(true);
        // The control goes away after use, so a result is doubled once at most.
        EXPECT_FALSE(training().btn_end_video->activeSelf());
        EXPECT_TRUE(shown(training().end_layer)) << "the result waits to be collected";
        EXPECT_EQ(text(training().txt_end[1]), "生命 +2");
    }
    run("click UI_ValueUp.btnEnd 0\n");
    // 200 becomes 201, or 202 when doubled. The level rises by one either way, so doubling does
    // not lengthen the next countdown any further.
    EXPECT_EQ(App::getBaseValue(0), 200 + (doubled ? 2 : 1));
    EXPECT_EQ(App::getValueUpLv(0), 1);
}

INSTANTIATE_TEST_SUITE_P(Video, TrainingRewardTest, ::testing::Bool());

TEST_F(TrainingTest, LeavingDuringAChoreAsksFirstAndThrowsTheChoreAway) {
    bootToHub();
    openAndStart(2);
    run("click UI_ValueUp.btnClose\n");
    EXPECT_TRUE(shown(training().ts_layer));
    // In the question, control 1 stays and control 0 leaves.
    run("click UI_ValueUp.btnTS 1\n");
    EXPECT_FALSE(shown(training().ts_layer));
    EXPECT_EQ(chore(2).level_up_state, 1);

    // The countdown goes on under the question and ends it.
    run("click UI_ValueUp.btnClose\n");
    // The countdown does not stop for the question, and its end replaces the question with the
    // result.
    seconds(11);
    EXPECT_FALSE(shown(training().ts_layer));
    EXPECT_TRUE(shown(training().end_layer));
    run("click UI_ValueUp.btnEnd 0\n");

    // Leaves chore 0 after four seconds, with the countdown partly run, so the reset checked below
    // has something to undo.
    run("click BtnValueUp[0].btnPress\nwait 4\nclick UI_ValueUp.btnClose\nclick UI_ValueUp.btnTS 0\n");
    EXPECT_FALSE(shown(&training()));
    run("click UI_Main.btnMain 0\n");
    EXPECT_FALSE(shown(training().make_layer));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chore(i).level_up_state, 0);
        // Compared with needTime() because the chores differ by now: chore 2 was collected above
        // and needs 20 seconds, the others 10.
        EXPECT_EQ(chore(i).currentTime(), chore(i).needTime());
        EXPECT_FALSE(shown(chore(i).img_lan));
    }
    // Leaving gave chore 0 no level.
    EXPECT_EQ(App::getValueUpLv(0), 0);
}

TEST_F(TrainingTest, ClosingOverTheResultAsksBeforeItForfeits) {
    bootToHub();
    openAndStart(1);
    // The payment ends the chore at once, so the close is pressed with the result open.
    run("click UI_ValueUp.btnMake 0\nclick UI_ValueUp.btnClose\n");
    EXPECT_TRUE(shown(&training()));
    EXPECT_TRUE(shown(training().ts_layer));
    EXPECT_EQ(text(training().txt_ts), "奖励尚未领取，现在离开将失去奖励。\n确定要离开吗？");
    EXPECT_EQ(text(training().txt_ts_stay), "返回");
    run("click UI_ValueUp.btnTS 1\n");
    EXPECT_FALSE(shown(training().ts_layer));
    EXPECT_TRUE(shown(training().end_layer)) << "staying keeps the result";

    run("click UI_ValueUp.btnClose\nclick UI_ValueUp.btnTS 0\n");
    EXPECT_FALSE(shown(&training()));
    // The attribute is still 50 and the level 0: forfeiting drops the reward even though finishing
    // had been paid for.
    EXPECT_EQ(App::getBaseValue(1), 50);
    EXPECT_EQ(App::getValueUpLv(1), 0);

    // The question over a running chore keeps its own words.
    openAndStart(0);
    run("click UI_ValueUp.btnClose\n");
    // One question layer serves both situations, so its text and the label for staying must be set
    // each time it opens, or the words from the forfeited result would show here.
    EXPECT_EQ(text(training().txt_ts), "杂务尚未完成，现在离开将前功尽弃。\n确定要离开吗？");
    EXPECT_EQ(text(training().txt_ts_stay), "继续修炼");
}
