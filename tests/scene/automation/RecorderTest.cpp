// A session played by input events (pointer presses on the controls, keys, a stick drag, the
// gamepad, a lost focus) is recorded as a script; replayed from scratch it reaches the
// identical state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "scene/automation/Recorder.h"
#include "tests/support/GameFixture.h"

using namespace xh;

namespace {

using T = InputEvent::Type;

// Plays a game with hand-built input events while a SessionRecorder writes them down as a script,
// then feeds that script to a new game through Automation. Session is the recorded side: send puts
// each event between the recorder's begin and end calls, and frames reports each finished frame,
// so the script can keep events and frames in order; press and key are built on these two. The
// tests call finish before they read the script. One replay must reach the recorded hash, the
// other has its pointer lines removed and must fail.
struct Session {
    // The order of these members matters: they are destroyed in reverse, so the recorder goes
    // before the script stream and the game it was given, and the game before its host, world and
    // prefs.
    std::unique_ptr<PlayerPrefs> prefs = PlayerPrefs::open(":memory:");
    World world{4321};
    ScriptedHost host;
    std::unique_ptr<Game> game;
    std::ostringstream script;
    std::unique_ptr<SessionRecorder> recorder;

    // The profile is filled before the recorder is made, and the recorder is made before launch.
    // The script is expected to carry the starting profile, and the recorder has to be in place
    // from the first frame.
    Session() {
        GameOptions o;
        o.dataDir = test::dataDir();
        o.assetDir = test::assetDir();
        game = std::make_unique<Game>(world, *prefs, host, o);
        prefs->setInt("total_money", 777);  // a profile that is not a fresh one
        recorder = std::make_unique<SessionRecorder>(*game, *prefs, script, 31, LocalDate{2026, 5, 6}, 1280, 720);
        game->launch();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            game->frame();
            recorder->frameDone();
        }
    }
    void send(InputEvent e) {
        recorder->beginEvent(e);
        game->handleEvent(e);
        recorder->endEvent();
    }
    // Where a player would press the control: its centre in window pixels.
    Vec2 at(const std::string& handler, int index = -1) {
        // Goes through the matches from last to first and takes the first that is active and
        // enabled, so a hidden control with the same handler is passed over.
        auto found = UiSystem::of(world).findButtons(handler, index);
        for (auto it = found.rbegin(); it != found.rend(); ++it) {
            Button& b = **it;
            if (!b.isActiveAndEnabled()) continue;
            const Canvas* canvas = b.gameObject().getComponentInParent<Canvas>();
            // The layout gives bounds in canvas units, while pointer events use window pixels, so
            // the button's own canvas has to convert the centre.
            return canvas->canvasToWindow(boundsOf(layoutOf(b.gameObject())).center());
        }
        // This marks the test as failed but does not stop it: the caller gets a default point and
        // presses there.
        ADD_FAILURE() << "no control " << handler;
        return {};
    }
    void press(const std::string& handler, int index = -1) {
        Vec2 p = at(handler, index);
        InputEvent e;
        e.x = p.x;
        e.y = p.y;
        e.key = "left";
        e.type = T::PointerDown;
        send(e);
        // The press is held for three frames, and the twenty after the release let its effects run
        // before the next event is sent.
        frames(3);
        e.type = T::PointerUp;
        send(e);
        frames(20);
    }
    void key(const std::string& name, int hold) {
        InputEvent e;
        e.type = T::KeyDown;
        e.key = name;
        send(e);
        // No frames run after the release, so a caller that needs the key's effect to settle runs
        // them itself.
        frames(hold);
        e.type = T::KeyUp;
        send(e);
    }
};

}  // namespace

TEST(RecorderTest, RecordedSessionReplaysToTheIdenticalState) {
    std::string hash;
    std::string text;
    {
        // The session is destroyed at the end of this block. Just the hash and the script text
        // outlive it, so the replay cannot lean on its objects.
        Session s;
        s.frames(10);
        s.press("Logo.btnPress", 1);
        s.press("UI_Cover.btnStart");
        s.frames(90);
        s.key("escape", 2);  // closes the help
        s.frames(10);
        s.press("UI_Main.btnMain", 1);
        s.press("UI_Lian.btnPress", 0);  // a practice battle
        s.key("escape", 2);              // closes the tutorial
        s.frames(30);
        s.key("d", 40);
        s.key("x", 2);
        // A drag in the lower left moves the hero by the floating stick.
        InputEvent e;
        e.type = T::PointerDown;
        e.pointer = 3;
        e.x = 200;
        e.y = 600;
        s.send(e);
        e.type = T::PointerMove;
        e.pressed = true;
        // Twenty moves, two frames each, from 200, 600 to 274, 554: 200 + 20 * 3.7 and 600 - 20 *
        // 2.3. The fractions matter, as a script that rounded them could steer the hero
        // differently.
        for (int i = 1; i <= 20; ++i) {
            e.x = 200 + 3.7f * static_cast<float>(i);
            e.y = 600 - 2.3f * static_cast<float>(i);
            s.send(e);
            s.frames(2);
        }
        e.type = T::PointerUp;
        s.send(e);
        InputEvent axis;
        axis.type = T::GamepadAxis;
        axis.axis = 0;
        // -0.8125 is -13/16, which a float holds exactly, so the script text expected below has no
        // rounding in it.
        axis.value = -0.8125f;
        s.send(axis);
        s.frames(25);
        axis.value = 0;
        s.send(axis);
        InputEvent pad;
        pad.type = T::GamepadButton;
        pad.key = "a";
        pad.pressed = true;
        s.send(pad);
        s.frames(2);
        pad.pressed = false;
        s.send(pad);
        InputEvent focus;
        focus.type = T::FocusLost;
        s.send(focus);  // pauses the battle
        s.frames(30);
        s.press("UI_Pause.btnContinue");
        s.frames(60);
        hash = s.recorder->finish();
        text = s.script.str();
    }
    // The seed, date, window size and money come from the Session constructor; note that the seed
    // is the recorder's 31, not the 4321 its world was built with.
    for (const char* expected :
         {"seed 31", "date 2026-05-06", "window 1280 720", "set total_money 777", "pointer down", "pointer move",
          "drag", "key down d", "pad axis 0 -0.8125", "pad down a", "focus lost", "state", "check "})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing from\n" << text;

    // The replay: a new game on a fresh profile, a different seed to start from.
    auto prefs = PlayerPrefs::open(":memory:");
    World world(1);
    ScriptedHost host;
    GameOptions o;
    o.dataDir = test::dataDir();
    o.assetDir = test::assetDir();
    Game game(world, *prefs, host, o);
    Automation automation(game);
    addGameCommands(game, automation);
    // Unlike Session, this side never calls launch itself. The launch waits for the script, whose
    // opening lines set up the seed and the profile.
    automation.launchOnFirstCommand();
    std::istringstream in(text);
    std::ostringstream out, err;
    ASSERT_EQ(automation.run(in, out, err), 0) << err.str();
    // The hash is compared here as well as by the script's own check line, so the test does not
    // rest on that line alone.
    EXPECT_EQ(automation.stateHash(), hash);
    auto state = nlohmann::json::parse(out.str());
    EXPECT_EQ(state["battle"]["game_battle_index"], 100);
    EXPECT_EQ(state["profile"]["total_money"], 777);
    EXPECT_FALSE(state["battle"]["hero"].is_null());
}

// The replay stops at the first frame where it parts from the recording.
TEST(RecorderTest, ReplayThatPartsFromTheRecordingFailsItsCheck) {
    std::string text;
    {
        Session s;
        s.frames(10);
        s.press("Logo.btnPress", 1);
        s.frames(10);
        s.recorder->finish();
        text = s.script.str();
    }
    // Without the agreement press the game ends elsewhere.
    std::string cut;
    // Drops every line that mentions a pointer and keeps the rest, the closing check included, so
    // that check meets a game in which nothing was pressed.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find("pointer") == std::string::npos) cut += line + "\n";
    auto prefs = PlayerPrefs::open(":memory:");
    World world(1);
    ScriptedHost host;
    GameOptions o;
    o.dataDir = test::dataDir();
    o.assetDir = test::assetDir();
    Game game(world, *prefs, host, o);
    Automation automation(game);
    addGameCommands(game, automation);
    automation.launchOnFirstCommand();
    std::istringstream in(cut);
    std::ostringstream out, err;
    EXPECT_EQ(automation.run(in, out, err), 2);
    EXPECT_NE(err.str().find("check: the state hash is"), std::string::npos) << err.str();
}
