// The rewarded-video dialog and the routing of a watched video to the screen that asked.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Equip.h"
#include "Scripts/screens/UI_Video.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

// Drives the rewarded-video dialog through scripted clicks and checks which reward callback runs
// when the host reports the end of a video. A request starts at a screen's video control, which
// opens the dialog with a kind and a callback; pressing its watch button passes the kind through
// AdsManager to the host, and finishVideo brings the outcome back. Each test boots to the hub
// first, since the scripts start from its menu. The dialog, AdsManager and the profile are shared
// through the running app, so the looping tests close leftover screens between cases.
class VideoDialogTest : public test::ScreenFixture {
protected:
    UI_Video& dialog() { return *app().ui_video; }
};

}  // namespace

TEST_F(VideoDialogTest, EachRequesterOpensTheDialogWithItsMessageAndWatchingAsksTheHost) {
    bootToHub();
    // Base value 6 is speed, and 41 is enough for the hub's skills button to open the skill list
    // that kind 104 needs; at 40 a notice would come up instead.
    App::setBaseValue(6, 41);
    struct Case {
        int kind;
        const char* message;
        const char* script;  // opens the requester and presses its video control
    };
    const Case cases[] = {
        {100, "观看完整视频，立即完成修炼项目？",
         "click UI_Main.btnMain 0\nclick BtnValueUp[0].btnPress\nclick UI_ValueUp.btnMake 1\n"},
        {101, "观看完整视频，翻倍获得奖励？",
         "click UI_Main.btnMain 0\nclick BtnValueUp[1].btnPress\ncall UI_ValueUp.btnMake 0\nclick UI_ValueUp.btnEnd "
         "1\n"},
        {102, "观看完整视频，提升此属性？",
         "click UI_Main.btnMain 2\nclick UI_Equip.btnEquip 0\nclick UI_Equip.btnUp 1\n"},
        {103, "观看完整视频，进入高级练功房？", "click UI_Main.btnMain 1\nclick UI_Lian.btnPress 1\n"},
        {104, "观看完整视频，领悟此招式？", "click UI_Main.btnMain 4\nclick ImgSkill[0].btnOpen\n"},
    };
    for (const Case& c : cases) {
        run(c.script);
        EXPECT_TRUE(shown(&dialog())) << c.kind;
        EXPECT_EQ(dialog().video_index, c.kind);
        EXPECT_EQ(text(dialog().txt_video), c.message);
        run("click UI_Video.btnVideo 1\n");
        // The same kind must arrive at all three holders: the dialog, the host that plays the
        // video and AdsManager, which matches the result to the request.
        EXPECT_TRUE(host.videoPending()) << c.kind;
        EXPECT_EQ(host.lastVideoIndex(), c.kind);
        EXPECT_EQ(AdsManager::Instance()->video_index, c.kind);
        EXPECT_TRUE(shown(&dialog())) << "the dialog stays up while the video plays";
        finishVideo(false);
        EXPECT_TRUE(shown(&dialog())) << "a failed video leaves the dialog up";
        // Argument 1 starts the video and 0 closes the dialog, so the failed attempt is left by
        // hand here.
        run("click UI_Video.btnVideo 0\n");
        EXPECT_FALSE(shown(&dialog()));
        // Hides whatever the requester left open, so the next script's first click meets the bare
        // hub. Entries may be null, hence the check.
        for (auto& [name, obj] : game->screenObjects())
            if (name != "ui_main" && obj) obj->setActive(false);
    }
}

TEST_F(VideoDialogTest, AKindWithoutMessageKeepsTheLastText) {
    bootToHub();
    dialog().show(104, {});
    // Kind 7 has no message of its own, so the text from 104 stays while the index still moves to
    // 7.
    dialog().show(7, {});
    EXPECT_EQ(text(dialog().txt_video), "观看完整视频，领悟此招式？");
    EXPECT_EQ(dialog().video_index, 7);
}

TEST_F(VideoDialogTest, ClosingBeforeTheEndKeepsTheRewardAndARepeatedSuccessGrantsNothing) {
    bootToHub();
    // The boots raise speed by 3 per video.
    run("click UI_Main.btnMain 2\nclick UI_Equip.btnEquip 2\nclick UI_Equip.btnUp 1\nclick UI_Video.btnVideo 1\n"
        "click UI_Video.btnVideo 0\n");
    // The dialog is already closed when the video ends, yet the reward arrives: speed goes from 30
    // to 33. A second grant would make it 36.
    finishVideo(true);
    EXPECT_EQ(App::getBaseValue(6), 33);
    AdsManager::Instance()->videoSuccess();
    EXPECT_EQ(App::getBaseValue(6), 33);
    EXPECT_FALSE(shown(&dialog()));
}

TEST_F(VideoDialogTest, SuccessWithNothingRequestedChangesNothing) {
    bootToHub();
    // Opens the dialog without pressing watch, so no video is requested and a success arriving now
    // must not reach this callback.
    dialog().show(102, [] { ADD_FAILURE() << "a reward nobody asked for"; });
    auto before = state()["profile"];
    AdsManager::Instance()->videoSuccess();
    EXPECT_TRUE(shown(&dialog())) << "the open dialog waits for its own video";
    EXPECT_EQ(state()["profile"], before);
}

TEST_F(VideoDialogTest, EveryKindGrantsItsRewardOncePerRequest) {
    bootToHub();
    App::setBaseValue(6, 41);
    App::total_money(10000);
    struct Case {
        int kind;
        const char* request;  // opens the requester and its dialog
        const char* settle;   // what the player does with the reward before the duplicate comes
    };
    const Case cases[] = {
        // A second "finish now" would reopen the result of a chore already collected.
        {100, "click UI_Main.btnMain 0\nclick BtnValueUp[0].btnPress\nclick UI_ValueUp.btnMake 1\n",
         "click UI_ValueUp.btnEnd 0\n"},
        {101,
         "click UI_Main.btnMain 0\nclick BtnValueUp[1].btnPress\nclick UI_ValueUp.btnMake 0\nclick UI_ValueUp.btnEnd "
         "1\n",
         ""},
        {102, "click UI_Main.btnMain 2\nclick UI_Equip.btnEquip 2\nclick UI_Equip.btnUp 1\n", "click UI_TS.btnClose\n"},
        // A second battle start would throw the player back into the practice room's battle.
        {103, "click UI_Main.btnMain 1\nclick UI_Lian.btnPress 1\n", "call UI_Game.btnPause\ncall UI_Pause.btnExit\n"},
        {104, "click UI_Main.btnMain 4\nclick ImgSkill[0].btnOpen\n", "click UI_TS.btnClose\n"},
    };
    // Covers screens, notices and the log besides the profile, so a duplicate that only reopens a
    // window or logs a line is caught too.
    auto snapshot = [&] {
        auto j = state();
        return nlohmann::json{j["screens"], j["notice"], j["profile"], j["log"], j["screens_detail"], j["time_scale"]};
    };
    for (const Case& c : cases) {
        run(c.request);
        run("click UI_Video.btnVideo 1\n");
        finishVideo(true);
        EXPECT_FALSE(AdsManager::Instance()->videoRequested()) << c.kind;
        run(c.settle);
        // Taken after the settling clicks, so any difference can come only from the repeated
        // success.
        auto before = snapshot();
        // The advertising SDK reports the same success again.
        AdsManager::Instance()->receive("videoSuccess");
        EXPECT_EQ(snapshot(), before) << c.kind;
        for (auto& [name, obj] : game->screenObjects())
            if (name != "ui_main" && obj) obj->setActive(false);
    }
}

TEST_F(VideoDialogTest, ResultVideoBypassesTheDialogAndKeepsItsCallback) {
    bootToHub();
    int granted = 0;
    dialog().show(102, [&] { ++granted; });
    // Closing the dialog does not drop the callback stored by show, which the last part of this
    // test relies on.
    dialog().btnVideo(0);
    App::game_get_money = 4;
    app().resultGame(App::Result_type::Win);
    run("click UI_End.btnVideo\n");
    EXPECT_FALSE(shown(&dialog()));
    EXPECT_EQ(host.lastVideoIndex(), 10);
    finishVideo(true);
    // The result screen's video is kind 10, so its success raises the end total to 20 and must
    // leave the callback stored for 102 alone.
    EXPECT_EQ(granted, 0);
    EXPECT_EQ(app().ui_end->endTotal(), 20);
    // The dialog's callback is still there for its own kind.
    AdsManager::Instance()->ShowRewardVideo(102);
    finishVideo(true);
    EXPECT_EQ(granted, 1);
}
