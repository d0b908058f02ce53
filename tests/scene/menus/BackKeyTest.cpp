// Esc and gamepad B in the menus: the topmost layer goes back as its own close control would,
// and nothing that would forfeit something closes without its question.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/battle/UI_Game.h"
#include "Scripts/screens/BtnValueUp.h"
#include "Scripts/screens/UI_DaDian.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Equip.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_Pause.h"
#include "Scripts/screens/UI_Relive.h"
#include "Scripts/screens/UI_Role.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "Scripts/screens/UI_Video.h"
#include "platform/input/InputEvent.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

// Sends Esc or gamepad B straight to the game's event handler and compares which objects are
// active before and after. Automation lines or direct calls on the app open a screen or layer,
// back() delivers one press and steps a frame, and the test then asks what is still shown. The
// tests that go through a table boot once and clear the screens after each case, so the cases
// share one game and one profile.
class BackKeyTest : public test::ScreenFixture {
protected:
    // One press of Esc, or of B on a gamepad.
    void back(bool gamepad = false) {
        // The gamepad pair has one event type, so the pressed flag tells down from up, while the
        // keyboard pair has a type for each.
        InputEvent down, up;
        if (gamepad) {
            down.type = up.type = InputEvent::Type::GamepadButton;
            down.key = up.key = "b";
            down.pressed = true;
        } else {
            down.type = InputEvent::Type::KeyDown;
            up.type = InputEvent::Type::KeyUp;
            down.key = up.key = "escape";
        }
        game->handleEvent(down);
        game->handleEvent(up);
        frames(1);
    }
    void closeAllButTheHub() {
        // Switches the objects off directly, not through their close controls, so no question can
        // hold a screen open. The hub stays as the starting point for the next case.
        for (auto& [name, obj] : game->screenObjects())
            if (name != "ui_main" && obj) obj->setActive(false);
    }
    UI_ValueUp& training() { return *app().ui_value_up; }
};

}  // namespace

TEST_F(BackKeyTest, BackClosesOnlyTheTopmostLayer) {
    bootToHub();
    App::game_gk_open(1);
    App::total_money(0);
    struct Case {
        const char* what;
        const char* setup;
        bool gamepad;
        // Functions rather than stored handles: they are called after setup has run, and closes is
        // read again after the back press.
        std::function<Ref<GameObject>()> closes, stays;
    };
    // A null component gives a null handle instead of being dereferenced.
    auto obj = [](Component* c) { return Ref<GameObject>(c ? &c->gameObject() : nullptr); };
    const Case cases[] = {
        {"the hall's level list",
         "click UI_Main.btnMain 10\nwait 1.7\nclick UI_DaDian.btnTalk\nclick UI_DaDian.btnTalk\n"
         "click UI_DaDian.btnInfo\n",
         false, [&] { return app().ui_dadian->info_layer; }, [&] { return obj(app().ui_dadian.get()); }},
        {"the video dialog", "click UI_Main.btnMain 2\nclick UI_Equip.btnEquip 0\nclick UI_Equip.btnUp 1\n", true,
         [&] { return obj(app().ui_video.get()); }, [&] { return obj(app().ui_equip.get()); }},
        {"a notice", "click UI_Main.btnMain 2\nclick UI_Equip.btnEquip 0\nclick UI_Equip.btnUp 0\n", false,
         [&] { return obj(app().ui_ts.get()); }, [&] { return obj(app().ui_equip.get()); }},
        {"the status sheet", "click UI_Main.btnMain 3\n", true, [&] { return obj(app().ui_role.get()); },
         [&] { return obj(app().ui_main.get()); }},
        {"the question over a running chore",
         "click UI_Main.btnMain 0\nclick BtnValueUp[0].btnPress\n"
         "click UI_ValueUp.btnClose\n",
         false, [&] { return training().ts_layer; }, [&] { return training().make_layer; }},
    };
    for (const Case& c : cases) {
        run(c.setup);
        // Without this check a setup that never opened its layer would pass the test below, since
        // a layer that was never shown also counts as closed.
        ASSERT_TRUE(shown(c.closes())) << c.what;
        back(c.gamepad);
        EXPECT_FALSE(shown(c.closes())) << c.what;
        EXPECT_TRUE(shown(c.stays())) << c.what << ": only the topmost layer goes";
        // The layer named by stays is still open at this point and would otherwise lie under the
        // next case.
        closeAllButTheHub();
    }
}

TEST_F(BackKeyTest, OnThePauseScreenBackResumes) {
    bootToHub();
    run("battle 0\nwait 0.5\n");
    back();
    ASSERT_TRUE(shown(app().ui_pause.get()));
    // The world's clock stands still here, so the B press that follows also proves that back is
    // handled at time scale 0.
    EXPECT_EQ(world.time().timeScale(), 0.0f);
    back(true);
    EXPECT_FALSE(shown(app().ui_pause.get()));
    EXPECT_TRUE(shown(app().ui_game.get())) << "resumed, not left";
    EXPECT_EQ(world.time().timeScale(), 1.0f);
}

TEST_F(BackKeyTest, WhatWouldForfeitSomethingAsksFirstAndBackAnswersStay) {
    bootToHub();
    App::total_money(1000);
    // A running chore: back asks, back again stays and the chore goes on.
    run("click UI_Main.btnMain 0\nclick BtnValueUp[2].btnPress\nwait 2\n");
    back();
    EXPECT_TRUE(shown(training().ts_layer));
    back();
    EXPECT_FALSE(shown(training().ts_layer));
    // State 1 is a chore in progress; the index is that of the BtnValueUp pressed above.
    EXPECT_EQ(training().btn_value_up[2]->level_up_state, 1);

    // The uncollected result: back asks, back again keeps it.
    run("click UI_ValueUp.btnMake 0\n");
    ASSERT_TRUE(shown(training().end_layer));
    back(true);
    EXPECT_TRUE(shown(training().ts_layer));
    back(true);
    EXPECT_FALSE(shown(training().ts_layer));
    EXPECT_TRUE(shown(training().end_layer));
    run("click UI_ValueUp.btnEnd 0\n");
    EXPECT_EQ(App::getBaseValue(2), 11) << "the reward was still there to collect";
}

TEST_F(BackKeyTest, ScreensWithoutAWayBackIgnoreIt) {
    bootToHub();
    struct Case {
        const char* what;
        // A function rather than a script, because two of the cases call the app directly.
        std::function<void()> open;
    };
    // The hall is opened here without the two btnTalk clicks that BackClosesOnlyTheTopmostLayer
    // makes, which is why it has no way back yet.
    const Case cases[] = {
        {"the hub", [] {}},
        {"the hall before its leave control is offered", [&] { run("click UI_Main.btnMain 10\nwait 1.7\n"); }},
        {"the revival offer",
         [&] {
             run("battle 0\nwait 0.2\n");
             app().ui_relive->show();
         }},
        {"the result",
         [&] {
             run("battle 0\nwait 0.2\n");
             app().resultGame(App::Result_type::Win);
         }},
    };
    for (const Case& c : cases) {
        c.open();
        // Taken once the screen is open, so the comparison covers only what the two back presses
        // did: neither the list of screens nor the saved profile may change.
        auto before = state();
        back();
        back(true);
        auto after = state();
        EXPECT_EQ(after["screens"], before["screens"]) << c.what;
        EXPECT_EQ(after["profile"], before["profile"]) << c.what;
        closeAllButTheHub();
        // The time scale belongs to the world and outlives the screens switched off above. The
        // next case waits and starts battles at normal speed, so it is put back to 1.
        world.time().setTimeScale(1);
    }
}
