// Input state from queued events (key edges inside one frame, touches, gamepad) and the virtual
// joystick with its four sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualJoystick.h"

using namespace xh;

namespace {

using T = InputEvent::Type;

InputEvent key(const std::string& name, bool down, bool repeat = false) {
    InputEvent e;
    e.type = down ? T::KeyDown : T::KeyUp;
    e.key = name;
    e.pressed = down;
    e.repeat = repeat;
    return e;
}

InputEvent pointer(T type, float x, float y, long long id = 0, const std::string& button = "left") {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.pointer = id;
    e.key = id == 0 && type != T::PointerMove ? button : "";
    e.pressed = type != T::PointerUp;
    return e;
}

std::vector<InputEvent> stick(float x, float y) {
    InputEvent e;
    e.type = T::GamepadAxis;
    e.value = x;
    InputEvent f = e;
    f.axis = 1;
    f.value = y;
    return {e, f};
}

void frame(World& w, const std::vector<InputEvent>& events = {}, double dt = 1.0 / 60) {
    for (const InputEvent& e : events) Input::of(w).push(e);
    w.frame(dt);
}

}  // namespace

TEST(InputTest, KeyEdgesLastTheirFrameEvenWhenDownAndUpCoincide) {
    struct Case {
        const char* name;
        std::vector<InputEvent> before, during;  // frames: one before, then the frame checked
        bool held, down, up;
    } cases[] = {
        {"press", {}, {key("x", true)}, true, true, false},
        {"tap within a frame", {}, {key("x", true), key("x", false)}, false, true, true},
        {"release", {key("x", true)}, {key("x", false)}, false, false, true},
        {"held", {key("x", true)}, {}, true, false, false},
        {"repeats are no press", {key("x", true)}, {key("x", true, true)}, true, false, false},
        {"released and pressed again", {key("x", true)}, {key("x", false), key("x", true)}, true, true, true},
        {"case does not matter", {}, {key("X", true)}, true, true, false},
        {"another key", {}, {key("z", true)}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Input& in = Input::of(w);
        for (const InputEvent& e : c.before) in.push(e);
        w.frame(1.0 / 60);
        for (const InputEvent& e : c.during) in.push(e);
        EXPECT_EQ(in.getKey("x"), !c.before.empty()) << "events wait for the next frame";
        w.frame(1.0 / 60);
        EXPECT_EQ(in.getKey("x"), c.held);
        EXPECT_EQ(in.getKeyDown("x"), c.down);
        EXPECT_EQ(in.getKeyUp("x"), c.up);
        w.frame(1.0 / 60);
        EXPECT_EQ(in.getKey("x"), c.held);
        EXPECT_FALSE(in.getKeyDown("x") || in.getKeyUp("x"));
    }
}

TEST(InputTest, TracksTouchesByIdAndTheMouseByItsLeftButton) {
    World w;
    Input& in = Input::of(w);
    frame(w, {pointer(T::PointerDown, 10, 20, 7), pointer(T::PointerDown, 30, 40, 9),
              pointer(T::PointerDown, 1, 1, 0, "right")});
    EXPECT_TRUE(in.pointerJustPressed(7) && in.pointerJustPressed(9));
    EXPECT_FALSE(in.pointerDown(0));  // a right click is no pointer press
    frame(w, {pointer(T::PointerMove, 15, 25, 7), pointer(T::PointerUp, 31, 41, 9)});
    EXPECT_TRUE(in.pointerDown(7));
    EXPECT_FALSE(in.pointerJustPressed(7));
    EXPECT_EQ(in.pointerPosition(7), (Vec2{15, 25}));
    EXPECT_EQ(in.pointer(7)->pressPosition, (Vec2{10, 20}));
    EXPECT_TRUE(in.pointerJustReleased(9));
    EXPECT_EQ(in.pointerPosition(9), (Vec2{31, 41}));
    frame(w);
    EXPECT_EQ(in.pointer(9), nullptr);    // a lifted finger leaves the frame after
    EXPECT_EQ(in.pointers().size(), 1u);  // finger 7; the right click made no mouse entry
}

TEST(InputTest, GamepadStickHasADeadZoneAndButtonsHaveEdges) {
    struct Case {
        float x, y;  // as reported, y down
        Vec2 stick;
    } cases[] = {
        {0.1f, 0.15f, {0, 0}},  // inside the 0.2 dead zone
        {1, 0, {1, 0}},
        {0, -0.6f, {0, 0.5f}},        // up, rescaled from the dead zone's edge
        {1, 1, {0.7071f, -0.7071f}},  // a corner is no longer than 1
    };
    for (const Case& c : cases) {
        World w;
        frame(w, stick(c.x, c.y));
        Vec2 s = Input::of(w).leftStick();
        EXPECT_NEAR(s.x, c.stick.x, 1e-4) << c.x << ", " << c.y;
        EXPECT_NEAR(s.y, c.stick.y, 1e-4) << c.x << ", " << c.y;
    }
    World w;
    Input& in = Input::of(w);
    InputEvent a;
    a.type = T::GamepadButton;
    a.key = "a";
    a.pressed = true;
    frame(w, {a});
    EXPECT_TRUE(in.getButton("a") && in.getButtonDown("a"));
    a.pressed = false;
    frame(w, {a});
    EXPECT_TRUE(!in.getButton("a") && in.getButtonUp("a"));
}

namespace {

// What each fixed step sees of the presses latched for it.
class StepPresses : public Component {
public:
    void fixedUpdate() override {
        Input& in = Input::of(world());
        keys.push_back(in.keyPresses("x"));
        buttons.push_back(in.buttonPresses("a"));
    }
    int total() const {
        int n = 0;
        for (int k : keys) n += k;
        return n;
    }
    std::vector<int> keys, buttons;
};

InputEvent button(const std::string& name, bool down) {
    InputEvent e;
    e.type = T::GamepadButton;
    e.key = name;
    e.pressed = down;
    return e;
}

}  // namespace

TEST(InputTest, EveryPressReachesExactlyOneFixedStep) {
    // At 60 frames and 50 steps a second, one frame in six runs no step: a tap at each of the
    // six phases, tapped inside one frame or held over one, reaches one step.
    for (int phase = 0; phase < 6; ++phase)
        for (bool sameFrame : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "phase " << phase << (sameFrame ? ", down and up in one frame" : ""));
            World w;
            auto* seen = w.createObject("seen")->addComponent<StepPresses>();
            for (int f = 0; f < phase; ++f) frame(w);
            if (sameFrame) {
                frame(w, {key("x", true), key("x", false)});
            } else {
                frame(w, {key("x", true)});
                frame(w, {key("x", false)});
            }
            for (int f = 0; f < 6; ++f) frame(w);
            EXPECT_EQ(seen->total(), 1);
            EXPECT_EQ(*std::max_element(seen->keys.begin(), seen->keys.end()), 1);
        }
    // Two steps in one long frame: only the first sees it. Two taps in a frame count twice.
    World w;
    auto* seen = w.createObject("seen")->addComponent<StepPresses>();
    frame(w, {key("x", true), key("x", false), key("x", true), key("x", false)}, 0.04);
    EXPECT_EQ(seen->keys, (std::vector<int>{2, 0}));
    // Held, and key repeats: no new press. The gamepad's buttons are latched alike.
    frame(w, {key("x", true), button("a", true)});
    frame(w, {key("x", true, true)});
    frame(w, {button("a", false)});
    for (int f = 0; f < 6; ++f) frame(w);
    EXPECT_EQ(seen->total(), 3);
    int a = 0;
    for (int k : seen->buttons) a += k;
    EXPECT_EQ(a, 1);
}

TEST(InputTest, PressesWhileTimeStandsStillAreNotKeptForLater) {
    World w;
    auto* seen = w.createObject("seen")->addComponent<StepPresses>();
    w.time().setTimeScale(0);
    frame(w, {key("x", true), key("x", false)});
    frame(w);
    w.time().setTimeScale(1);
    for (int f = 0; f < 6; ++f) frame(w);
    EXPECT_EQ(seen->total(), 0);
}

namespace {

// A 1280 x 720 window; the joystick's region is the left half, lower 60 % (y >= 288).
struct Stick {
    World w;
    VirtualJoystick* joy = w.createObject("joystick")->addComponent<VirtualJoystick>();
    Stick() { Input::of(w); }
    void expect(bool dragged, Vec2 axes) {
        EXPECT_EQ(joy->isDragged(), dragged);
        EXPECT_NEAR(joy->horizontal(), axes.x, 1e-3);
        EXPECT_NEAR(joy->vertical(), axes.y, 1e-3);
    }
};

}  // namespace

TEST(VirtualJoystickTest, KeysGiveUnitDirections) {
    const float d = std::sqrt(0.5f);
    struct Case {
        std::vector<std::string> keys;
        bool dragged;
        Vec2 axes;
    } cases[] = {
        {{}, false, {0, 0}},         {{"d"}, true, {1, 0}},           {{"left"}, true, {-1, 0}},
        {{"w", "d"}, true, {d, d}},  {{"down", "a"}, true, {-d, -d}}, {{"up", "w", "right"}, true, {d, d}},
        {{"a", "d"}, false, {0, 0}},  // cancelling keys move nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, first " << (c.keys.empty() ? "" : c.keys[0]));
        Stick s;
        for (const std::string& k : c.keys) Input::of(s.w).push(key(k, true));
        frame(s.w);
        s.expect(c.dragged, c.axes);
    }
}

TEST(VirtualJoystickTest, DragFromALowerLeftPressFloatsTheBase) {
    struct Case {
        const char* name;
        Vec2 press, to;
        bool dragged;
        Vec2 axes;
    } cases[] = {
        {"right", {200, 500}, {250, 500}, true, {0.4565f, 0}},  // half the radius, past an 0.08 dead zone
        {"up to the rim", {200, 500}, {200, 380}, true, {0, 1}},
        {"diagonal past the rim", {200, 500}, {400, 700}, true, {0.7071f, -0.7071f}},
        {"inside the dead zone", {200, 500}, {205, 500}, true, {0, 0}},
        {"started at the right", {1000, 500}, {1050, 500}, false, {0, 0}},
        {"started at the top", {200, 100}, {250, 100}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stick s;
        frame(s.w, {pointer(T::PointerDown, c.press.x, c.press.y, 3)});
        EXPECT_EQ(s.joy->touchActive(), c.dragged);
        frame(s.w, {pointer(T::PointerMove, c.to.x, c.to.y, 3)});
        s.expect(c.dragged, c.axes);
        if (c.dragged) {
            EXPECT_EQ(s.joy->touchBase(), c.press);
        }
        frame(s.w, {pointer(T::PointerUp, c.to.x, c.to.y, 3)});
        s.expect(false, {0, 0});
    }
}

// A layer over the field (a dialog over the battle) takes the pointer from the stick: a drag
// that reaches it lets go and does not come back when it leaves; a press on it starts none.
TEST(VirtualJoystickTest, ADragOverACoveringLayerLetsTheStickGo) {
    Stick s;
    bool dialog = false;
    s.joy->covered = [&](Vec2 p) { return dialog && p.x > 240; };
    frame(s.w, {pointer(T::PointerDown, 200, 500, 3)});
    frame(s.w, {pointer(T::PointerMove, 250, 500, 3)});
    s.expect(true, {0.4565f, 0});  // nothing covers the field yet

    dialog = true;
    frame(s.w, {pointer(T::PointerMove, 260, 500, 3)});
    s.expect(false, {0, 0});
    EXPECT_FALSE(s.joy->touchActive());
    frame(s.w, {pointer(T::PointerMove, 150, 500, 3)});
    s.expect(false, {0, 0});
    frame(s.w, {pointer(T::PointerUp, 150, 500, 3)});

    frame(s.w, {pointer(T::PointerDown, 300, 500, 4)});
    frame(s.w, {pointer(T::PointerMove, 350, 500, 4)});
    s.expect(false, {0, 0});
}

TEST(VirtualJoystickTest, DragRegionFollowsTheWindowSizeAndIsSeenInTheSameFixedStep) {
    struct Probe : Component {
        Ref<VirtualJoystick> joy;
        bool seen = false;
        void fixedUpdate() override { seen = joy->isDragged(); }
    };
    Stick s;
    auto* probe = s.w.createObject("probe")->addComponent<Probe>();
    probe->joy = s.joy;
    InputEvent resize;
    resize.type = T::Resized;
    resize.x = 640;
    resize.y = 360;
    frame(s.w, {resize, pointer(T::PointerDown, 400, 300, 0)});  // right of 320 in the smaller window
    EXPECT_FALSE(s.joy->isDragged());
    // One fixed step in this frame; it must see the press made in it.
    frame(s.w, {pointer(T::PointerUp, 400, 300, 0), pointer(T::PointerDown, 300, 300, 0)}, 0.02);
    EXPECT_TRUE(probe->seen);
    EXPECT_TRUE(s.joy->isDragged());
}

TEST(VirtualJoystickTest, GamepadStickAndOverrideDriveItToo) {
    Stick s;
    frame(s.w, stick(0, -1));
    s.expect(true, {0, 1});

    frame(s.w, {key("d", true)});  // keys come before the stick
    s.expect(true, {1, 0});

    s.joy->setOverride(3, 4);  // clamped to length 1, and it beats every device
    s.expect(true, {0.6f, 0.8f});
    s.joy->setOverride(0, 0);
    s.expect(true, {0, 0});
    s.joy->clearOverride();
    s.expect(true, {1, 0});

    World bare;  // no Input system: only an override moves it
    auto* joy = bare.createObject("joystick")->addComponent<VirtualJoystick>();
    bare.frame(1.0 / 60);
    EXPECT_FALSE(joy->isDragged());
    joy->setOverride(-1, 0);
    EXPECT_TRUE(joy->isDragged());
    EXPECT_EQ(joy->horizontal(), -1);
    EXPECT_EQ(bare.system<Input>(), nullptr);
}
