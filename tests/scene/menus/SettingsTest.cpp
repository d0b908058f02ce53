// The settings screen: every setting a profile key applied at once and at start-up, key
// bindings by translation, auto-attack.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Scripts/battle/SpRole.h"
#include "Scripts/battle/UI_Game.h"
#include "Scripts/core/Settings.h"
#include "Scripts/screens/UI_Settings.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/InputEvent.h"
#include "platform/input/VirtualJoystick.h"
#include "platform/ui/UiRect.h"
#include "tests/Scripts/screens/ScreenFixture.h"

using namespace xh;

namespace {

// Tests key translation on a bare KeyBindings value, then the settings in a running game. Clicks
// go in as automation lines and keys as input events; the results are read from the stored App
// values, from the texts on the screen and from the objects that use them, such as the audio
// buses, the joystick and the attack button. Whether a key or the auto-attack reached the battle
// is told by the hero's attack counter, read before and after.
class SettingsTest : public test::ScreenFixture {
protected:
    UI_Settings& settings() { return *app().ui_settings; }
    void press(const std::string& key) {
        InputEvent down, up;
        down.type = InputEvent::Type::KeyDown;
        up.type = InputEvent::Type::KeyUp;
        down.key = up.key = key;
        game->handleEvent(down);
        // The game runs two frames with the key held before the release arrives, and one more
        // afterwards, so callers read the state after both events.
        frames(2);
        game->handleEvent(up);
        frames(1);
    }
    // A running count, so most checks compare two readings instead of expecting a fixed number.
    int attacks() { return app().ui_game->sp_role->attacks; }
    void startPractice() { run("battle 100\nwait 0.5\n"); }
};

}  // namespace

TEST(KeyBindingsTest, TranslatesBoundKeysToTheNamesTheGameReads) {
    KeyBindings b = KeyBindings::defaults();
    struct Case {
        const char* key;
        const char* reads;
    };
    // With the defaults each of these keys translates to itself.
    const Case defaults[] = {{"x", "x"}, {"w", "w"}, {"k", "k"}, {"up", "up"}, {"escape", "escape"}, {"p", "p"}};
    for (const Case& c : defaults) EXPECT_EQ(b.translate(c.key), c.reads) << c.key;

    // The codes are indexed by action and hold the physical key; translate goes the other way,
    // from the pressed key to the name the game reads for that action.
    b.codes[static_cast<size_t>(KeyAction::Attack)] = keyCode("k");
    b.codes[static_cast<size_t>(KeyAction::Up)] = keyCode("x");  // X now moves up
    b.codes[static_cast<size_t>(KeyAction::Pause)] = keyCode("tab");
    // K now attacks, so it reads as "x", the default attack key, and X reads as "w", the default
    // for up. W has lost its action and must not go on moving up, hence "unbound w". The arrow, A
    // and space are not affected by the three changes and pass through.
    const Case bound[] = {{"k", "x"},   {"x", "w"}, {"w", "unbound w"}, {"tab", "escape"},
                          {"up", "up"}, {"a", "a"}, {"space", "space"}};
    for (const Case& c : bound) EXPECT_EQ(b.translate(c.key), c.reads) << c.key;

    // Code 0 means that a key cannot be bound, and the label for 0 is a dash.
    for (const char* reserved : {"escape", "return", "space", "f11", "f3", "up", "left"})
        EXPECT_EQ(keyCode(reserved), 0) << reserved;
    for (const char* k : {"a", "z", "0", "9", "tab", "left shift"}) EXPECT_EQ(keyNameOf(keyCode(k)), k);
    EXPECT_EQ(keyLabel(keyCode("left shift")), "Left Shift");
    EXPECT_EQ(keyLabel(0), "—");
}

TEST_F(SettingsTest, AReboundAttackKeyAttacksAndXNoLonger) {
    bootToHub();
    run("click UI_Settings.show\nclick UI_Settings.btnBind 0\n");
    // This press is taken as the new binding, because btnBind 0 has left the screen waiting for
    // the attack key.
    press("k");
    EXPECT_EQ(App::key_attack(), 'k');
    EXPECT_EQ(text(settings().txt_bind[0]), "攻击：K");
    run("click UI_Settings.btnClose\n");
    startPractice();
    const int before = attacks();
    press("x");
    EXPECT_EQ(attacks(), before) << "X is no longer the attack key";
    press("k");
    EXPECT_EQ(attacks(), before + 1);
}

TEST_F(SettingsTest, KeysBoundElsewhereOrKeptByTheGameAreRefused) {
    bootToHub();
    run("click UI_Settings.show\nclick UI_Settings.btnBind 0\n");
    struct Case {
        const char* key;
        const char* notice;
    };
    const Case cases[] = {
        {"w", "W 已用于「上移」，请换一个。"},
        {"space", "Esc、Enter、空格、F11 和 F3 为游戏所用，不能设置。"},
        {"f11", "Esc、Enter、空格、F11 和 F3 为游戏所用，不能设置。"},
        {"f5", "这个键不能设置，请换一个。"},
    };
    for (const Case& c : cases) {
        press(c.key);
        EXPECT_EQ(notice(), c.notice) << c.key;
        closeNotice();
        // waitingFor gives the index of the binding being set, here the 0 passed to btnBind, and
        // -1 when none is. A refusal closes neither the wait nor the screen, so the next key can
        // be tried without another click.
        EXPECT_EQ(settings().waitingFor(), 0) << "still waiting after " << c.key;
    }
    press("escape");  // cancels the wait, the screen stays
    EXPECT_EQ(settings().waitingFor(), -1);
    EXPECT_TRUE(shown(&settings()));
    EXPECT_EQ(App::key_attack(), 'x');
    press("escape");  // now Esc goes back as everywhere
    EXPECT_FALSE(shown(&settings()));

    // A reset puts every binding back.
    App::key_up('i');
    run("click UI_Settings.show\nclick UI_Settings.btnReset\n");
    EXPECT_EQ(App::key_up(), 'w');
}

TEST_F(SettingsTest, SettingsChangeAtOnceStayInRangeAndReachTheGame) {
    bootToHub();
    run("click UI_Settings.show\n");
    for (int i = 0; i < 3; ++i) run("click UI_Settings.btnVolume 0\n");
    run("click UI_Settings.btnVolume 3\n");
    EXPECT_EQ(App::music_volume(), 70);
    EXPECT_EQ(App::effects_volume(), 100) << "the top is the top";
    AudioSystem& audio = AudioSystem::of(world);
    // The profile holds a percentage and the audio bus a fraction: 70 becomes 0.7.
    EXPECT_FLOAT_EQ(audio.volume(AudioBus::Music), 0.7f);
    EXPECT_FLOAT_EQ(audio.volume(AudioBus::Effects), 1.0f);
    EXPECT_EQ(text(settings().txt_volume[0]), "70");

    // The toggles turn on the left-handed layout and the fixed stick. Three presses of btnStick 2
    // leave the dead zone at 0, not below it.
    run("click UI_Settings.btnToggle 5\nclick UI_Settings.btnToggle 4\nclick UI_Settings.btnStick 1\n"
        "click UI_Settings.btnStick 2\nclick UI_Settings.btnStick 2\nclick UI_Settings.btnStick 2\n");
    EXPECT_EQ(App::left_handed(), 1);
    EXPECT_EQ(App::stick_dead_zone(), 0);
    // No battle has been started: the settings reach the battle screen's controls while the player
    // is still in the menus.
    const VirtualJoystick& js = *app().ui_game->sp_role->joysk;
    EXPECT_TRUE(js.fromRight);
    EXPECT_TRUE(js.fixedBase.has_value());
    EXPECT_FLOAT_EQ(js.radius, 120);
    EXPECT_FLOAT_EQ(js.deadZone, 0);
    // Left-handed play swaps the sides: the stick answers on the right, so the attack button moves
    // to the left corner.
    const UiRect* atk = app().ui_game->gameObject().findChild("btn_atk")->getComponent<UiRect>();
    EXPECT_EQ(atk->anchor, Anchor::BottomLeft);
}

// What the profile holds is what the next start plays with.
TEST_F(SettingsTest, EverySettingIsAppliedAtStartUp) {
    // Written before the boot, since start-up is when the values are applied.
    for (const auto& [key, value] : std::map<std::string, int32_t>{{"music_volume", 30},
                                                                   {"effects_volume", 0},
                                                                   {"auto_attack", 1},
                                                                   {"left_handed", 1},
                                                                   {"stick_fixed", 1},
                                                                   {"stick_size", 160},
                                                                   {"stick_dead_zone", 20},
                                                                   {"key_attack", 'j'}})
        prefs->setInt(key, value);
    bootToHub();
    AudioSystem& audio = AudioSystem::of(world);
    EXPECT_FLOAT_EQ(audio.volume(AudioBus::Music), 0.3f);
    EXPECT_FLOAT_EQ(audio.volume(AudioBus::Effects), 0.0f);
    const VirtualJoystick& js = *app().ui_game->sp_role->joysk;
    EXPECT_TRUE(js.fromRight && js.fixedBase.has_value());
    EXPECT_FLOAT_EQ(js.radius, 160);
    // The dead zone is stored as a percentage, 20 for 0.2, while the stick size is used as the
    // radius unchanged.
    EXPECT_FLOAT_EQ(js.deadZone, 0.2f);
    EXPECT_TRUE(app().ui_game->auto_attack);
    startPractice();
    const int before = attacks();
    press("j");
    // At least one, not exactly one: auto-attack is on as well and may add attacks of its own
    // during the same frames.
    EXPECT_GE(attacks(), before + 1);
}

class AutoAttackTest : public SettingsTest, public ::testing::WithParamInterface<bool> {};

// No key is pressed: on, the hero attacks about four times a second once enemies come within
// reach; off (the default), never.
TEST_P(AutoAttackTest, AttacksSteadilyOnlyWhenOn) {
    const bool on = GetParam();
    prefs->setInt("auto_attack", on ? 1 : 0);
    bootToHub();
    startPractice();
    // The first eight seconds give the enemies time to come within reach; the steady rate is
    // measured over the ten seconds after that.
    run("wait 8\n");
    const int at8 = attacks();
    run("wait 10\n");
    const int at18 = attacks();
    if (on) {
        EXPECT_GT(at8, 10);
        EXPECT_GE(at18 - at8, 30);
        // Ten seconds at 50 steps a second are 500 steps, with one attack for every
        // kAutoAttackSteps of them. The extra one allows for an attack falling right at the edge
        // of the window. With a spacing of 12, for example, the limit would be 41 + 1 = 42.
        EXPECT_LE(at18 - at8, 10 * 50 / UI_Game::kAutoAttackSteps + 1);
    } else {
        // Covers both waits, as the count is taken from the start of the battle.
        EXPECT_EQ(at18, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Setting, AutoAttackTest, ::testing::Bool());
