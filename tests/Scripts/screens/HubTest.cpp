// The title and hub, the fade transition, notices, help and the status sheet.
#include <gtest/gtest.h>

#include "Scripts/screens/UI_Change.h"
#include "Scripts/screens/UI_Help.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_Role.h"
#include "Scripts/screens/UI_Skill.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

// Boots to the hub and works its buttons, its fade and the small screens laid over it, by scripted
// clicks or by calling the handlers directly. The results are read from which screens are shown,
// the notice's text, the stored settings and the sound sources. Stored values are set before the
// call that reads them, since screens take them over when they are shown. The fade and the pause
// are driven by frames or seconds, so those tests must let time pass before they check.
class HubTest : public test::ScreenFixture {};

}  // namespace

TEST_F(HubTest, SkillsOpenOnlyAboveSpeedForty) {
    bootToHub();
    struct Case {
        int speed;
        bool opens;
    };
    // 40 is still refused and 41 is let in, so the limit itself is not enough.
    for (Case c : {Case{40, false}, Case{41, true}}) {
        App::setBaseValue(6, c.speed);
        run("click UI_Main.btnMain 4\n");
        EXPECT_EQ(shown(app().ui_skill.get()), c.opens) << c.speed;
        // An empty text means that no notice is open, which is expected when the screen opens.
        EXPECT_EQ(notice(), c.opens ? "" : "速度不足，无法进入。请在<color=#FFFF00FF>装备</color>提升速度。")
            << c.speed;
        EXPECT_TRUE(shown(app().ui_main.get()));
        // Closed so that the next case does not read this notice as its own.
        if (!c.opens) closeNotice();
    }
}

TEST_F(HubTest, EachNavigationIndexOpensItsScreenOverTheHub) {
    bootToHub();
    // Speed above 40, or index 4 would bring up a notice instead of its screen.
    App::setBaseValue(6, 41);
    struct Case {
        int index;
        const char* screen;  // null: nothing opens
    };
    // The gaps between the used indexes and the values just outside them, -1 and 13, are included
    // to show that they open nothing.
    const Case cases[] = {{0, "ui_value_up"}, {1, "ui_lian"},     {2, "ui_equip"}, {3, "ui_role"}, {4, "ui_skill"},
                          {10, "ui_dadian"},  {12, "ui_xiashan"}, {5, nullptr},    {6, nullptr},   {7, nullptr},
                          {8, nullptr},       {9, nullptr},       {11, nullptr},   {13, nullptr},  {-1, nullptr}};
    for (const Case& c : cases) {
        // Indexes no control passes are refused by the script interface; the handler itself
        // ignores them.
        if (c.screen)
            run("call UI_Main.btnMain " + std::to_string(c.index) + "\n");
        else
            app().ui_main->btnMain(c.index);
        auto screens = state()["screens"];
        // The hub is expected first and stays open beneath whatever the button adds.
        nlohmann::json expected = {"ui_main"};
        if (c.screen) expected.push_back(c.screen);
        EXPECT_EQ(screens, expected) << c.index;
        // Back to the bare hub for the next case.
        for (auto& [name, obj] : game->screenObjects())
            if (name != "ui_main" && obj) obj->setActive(false);
    }
}

TEST_F(HubTest, ASecondFadeDropsTheFirstContinuation) {
    bootToHub();
    UI_Change& change = *app().ui_change;
    int first = 0, second = 0;
    // Starts at a value no fade can have, so a continuation that never ran fails the check for
    // full cover.
    float alphaAtCover = -1;
    change.Show([&] { ++first; });
    // Far enough for the cover to be partly visible, so the reset to transparent can be told from
    // a fade that had not begun.
    frames(12);
    EXPECT_GT(change.canvasGroup->alpha(), 0.0f);
    change.Show([&] {
        ++second;
        alphaAtCover = change.canvasGroup->alpha();
    });
    EXPECT_EQ(change.canvasGroup->alpha(), 0.0f);  // back to transparent at once
    // Long enough for a whole fade; the first continuation would have run by now had it been kept.
    seconds(1.5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The continuation runs under full cover, so a change of screens made in it is not seen.
    EXPECT_FLOAT_EQ(alphaAtCover, 1.0f);
    EXPECT_FALSE(shown(&change));
}

TEST_F(HubTest, FadeFinishesWhileTheGameIsPausedAndNeedsNoContinuation) {
    bootToHub();
    UI_Change& change = *app().ui_change;
    // At scale 0 game time stands still, so the fade can finish only if it runs on unscaled time.
    world.time().setTimeScale(0);
    int ran = 0;
    change.Show([&] { ++ran; });
    seconds(1.5);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(shown(&change));

    auto before = state()["screens"];
    // An empty continuation must be skipped, as calling an empty std::function throws.
    change.Show({});
    // A look midway shows that the fade really plays, and the 1.2 s after it complete the same 1.5
    // s as above.
    seconds(0.3);
    EXPECT_TRUE(shown(&change));
    seconds(1.2);
    EXPECT_FALSE(shown(&change));
    EXPECT_EQ(state()["screens"], before);
    // The fade leaves the pause as it found it.
    EXPECT_EQ(world.time().timeScale(), 0.0f);
}

TEST_F(HubTest, SoundSwitchStoresOnAndOffAndAlwaysRefreshesItsControls) {
    bootToHub();
    UI_Main& hub = *app().ui_main;
    struct Case {
        int index;
        int sound_after;
    };
    // 0 switches off, 1 switches on, and 2 stores nothing: it gives 0 after the 0 and 1 after the
    // 1.
    for (Case c : {Case{0, 0}, Case{2, 0}, Case{1, 1}, Case{2, 1}}) {
        // Both controls are shown first, a state the switch never leaves, so a call that skips the
        // refresh is caught even if the stored value is right.
        hub.btn_set_on->setActive(true);
        hub.btn_set_off->setActive(true);
        hub.btnSet(c.index);
        EXPECT_EQ(App::is_sound(), c.sound_after) << c.index;
        EXPECT_EQ(hub.btn_set_on->activeSelf(), c.sound_after == 1) << c.index;
        EXPECT_EQ(hub.btn_set_off->activeSelf(), c.sound_after == 0) << c.index;
        // Index 2 only refreshes the controls, so the music is not checked for it.
        if (c.index != 2) {
            EXPECT_EQ(app().as_main->isPlaying(), c.sound_after == 1) << c.index;
        }
    }
}

TEST_F(HubTest, BackFromBattleWithSoundOffLeavesTheHubSilent) {
    bootToHub();
    App::is_sound(0);
    app().as_main->stop();
    // Started by hand although the sound is off, so the test can see that returning to the hub
    // stops it.
    app().as_battle->play();
    app().ui_main->show(true);
    EXPECT_FALSE(app().as_battle->isPlaying());
    EXPECT_FALSE(app().as_main->isPlaying());
}

TEST_F(HubTest, HelpPausesTheGameUntilClosedOnce) {
    // The help counts as not yet seen, so it opens by itself with the hub.
    bootToHub(/*helpSeen=*/false);
    EXPECT_TRUE(shown(app().ui_help.get()));
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    run("click UI_Help.btnClose\n");
    EXPECT_FALSE(shown(app().ui_help.get()));
    EXPECT_EQ(world.time().timeScale(), 1.0f);
    EXPECT_EQ(App::first_help(), 1);
    // Showing the hub again must not bring the help back, now that first_help is stored as 1.
    app().ui_main->show(false);
    EXPECT_FALSE(shown(app().ui_help.get()));
}

TEST_F(HubTest, ANewNoticeReplacesTheOpenOneAndOneCloseHidesIt) {
    bootToHub();
    app().ui_ts->show("一");
    app().ui_ts->show("二");
    EXPECT_EQ(notice(), "二");
    // One click is enough: the first notice was replaced, not queued behind the second.
    run("click UI_TS.btnClose\n");
    EXPECT_EQ(notice(), "");
}

TEST_F(HubTest, StatusSheetShowsTheValuesAsStored) {
    bootToHub();
    // Indexes 0 and 1 are the life and the soul power, which have texts of their own; 2 to 7 fill
    // the six lines in order.
    const int values[8] = {250, 60, 35, 0, 12, 7, 999, 3};
    for (int i = 0; i < 8; ++i) App::setBaseValue(i, values[i]);
    run("click UI_Main.btnMain 3\n");
    UI_Role& role = *app().ui_role;
    const char* expected[6] = {"攻击力: 35", "防御力: 0", "闪避: 12", "暴击: 7", "速度: 999", "魂力恢复: 3"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(text(role.txt_value[i]), expected[i]);
    EXPECT_EQ(text(role.txt_hp), "250");
    EXPECT_EQ(text(role.txt_mp), "60");
}

TEST_F(HubTest, SignInMarkerShowsOnlyWhenItLeadsSomewhere) {
    struct Case {
        int signed_normal, normal_count, signed_video, video_count;
        bool waiting;
    };
    // A reward waits when its flag for today is 0 and its count is below five, in either the
    // normal or the video row. The second case waits through the video count of 4; the last does
    // not, with 5.
    const Case cases[] = {
        {0, 0, 1, 0, true}, {1, 0, 0, 4, true}, {1, 0, 1, 0, false}, {0, 5, 1, 0, false}, {1, 0, 0, 5, false},
    };
    bootToHub();
    UI_Main& hub = *app().ui_main;
    // The game has no sign-in screen: a waiting reward shows no marker and the keys stay.
    for (const Case& c : cases) {
        // Same day as the launch, so opening the hub does not clear the flags.
        App::has_sign_normal(c.signed_normal);
        App::sign_normal_count(c.normal_count);
        App::has_sign_video(c.signed_video);
        App::sign_video_count(c.video_count);
        hub.show(false);
        // Holds for the two waiting cases as well, because there is no screen to lead to.
        EXPECT_FALSE(hub.img_sign_new->activeSelf());
        EXPECT_EQ(App::sign_normal_count(), c.normal_count);
        EXPECT_EQ(App::has_sign_video(), c.signed_video);
    }
    // With a place to claim it, the marker follows the waiting rule.
    hub.sign_in_screen = world.createObject("sign_in");
    for (const Case& c : cases) {
        App::has_sign_normal(c.signed_normal);
        App::sign_normal_count(c.normal_count);
        App::has_sign_video(c.signed_video);
        App::sign_video_count(c.video_count);
        hub.show(false);
        EXPECT_EQ(hub.img_sign_new->activeSelf(), c.waiting)
            << c.signed_normal << c.normal_count << c.signed_video << c.video_count;
    }
    // A new day clears today's flags, so the marker comes back.
    world.clock().setToday({2030, 6, 1});
    // The last case left the normal flag at 1 and its count at 0. Clearing the flag on the new day
    // makes that reward wait again, while the video count of 5 still rules out the other.
    hub.show(false);
    EXPECT_TRUE(hub.img_sign_new->activeSelf());
}
