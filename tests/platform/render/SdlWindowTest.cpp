/*
 * Checks how the window turns SDL's events into the game's own input events, and how it behaves
 * when switched to fullscreen. Small builders make the raw events on one side and the expected
 * results on the other. A table test pushes the raw ones into SDL's queue, polls the window once
 * per case and compares the results field by field. The fixture first empties the queue of
 * start-up events, which would otherwise be counted in the first case. The fullscreen test at the
 * end asks the X server for the window's size and skips itself where there is none.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/SdlWindow.h"
#include "platform/render/SdlRenderer.h"
#include "tests/platform/render/HeadlessVideo.h"
#include "tests/platform/render/XWindowSize.h"

namespace xh {
namespace {

using T = InputEvent::Type;

// The braces zero the event first, so fields that are not set here hold zero and not stray memory.
// The state is made to agree with the type, as in a real key event.
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    return e;
}

// SDL marks mouse events it made from a touch by putting SDL_TOUCH_MOUSEID in the which field; the
// default 0 stands for an ordinary mouse.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The last argument is a mask of held buttons: 0 is a hover, SDL_BUTTON_LMASK a drag with the left
// button.
SDL_Event mouseMove(int x, int y, Uint32 buttons) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = buttons;
    return e;
}

// Finger positions are fractions of the window from 0 to 1, not pixels. SDL_MOUSE_TOUCHID as the
// device marks a touch that SDL made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Raw values run from -32768 to 32767, and the two ends are expected as exactly -1 and 1. Dividing
// both by 32767 would give about -1.00003 at the low end and fail.
SDL_Event axis(Uint8 a, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = a;
    e.caxis.value = value;
    return e;
}

SDL_Event padButton(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Window events share one type; the inner code tells them apart.
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// Fields not named here keep InputEvent's defaults. The table test compares those too, so a stray
// value in a field that should be unused fails the case.
InputEvent ev(T type, std::string key = {}, bool pressed = false, bool repeat = false) {
    InputEvent e;
    e.type = type;
    e.key = std::move(key);
    e.pressed = pressed;
    e.repeat = repeat;
    return e;
}

// Pointer 0 is the mouse. A finger's id is moved up by one to stay clear of it: finger 0 is
// expected as pointer 1, and finger 41 as 42.
InputEvent pointer(T type, float x, float y, long long id, bool pressed, std::string key = {}) {
    InputEvent e = ev(type, std::move(key), pressed);
    e.x = x;
    e.y = y;
    e.pointer = id;
    return e;
}

// Axis 0 is the left stick's horizontal direction and axis 1 its vertical one.
InputEvent stick(int a, float value) {
    InputEvent e = ev(T::GamepadAxis);
    e.axis = a;
    e.value = value;
    return e;
}

class SdlWindowTest : public testing::Test {
protected:
    void SetUp() override {
        test::useDummyVideoWithoutDisplay();
        window_.emplace(WindowOptions{.width = 640, .height = 480});
        renderer_.emplace(window_->handle());
        // Let the window settle: being shown, exposed, focused.
        std::vector<InputEvent> ignored;
        // The window system may send its events a little after the window is made, so the queue is
        // emptied several times over about 50 ms.
        for (int i = 0; i < 5; ++i) {
            window_->pollEvents(ignored);
            SDL_Delay(10);
        }
    }
    void TearDown() override {
        // Destroyed before the window it draws to.
        renderer_.reset();
        window_.reset();
    }

    std::optional<SdlWindow> window_;
    std::optional<SdlRenderer> renderer_;
};

TEST_F(SdlWindowTest, TranslatesSdlEvents) {
    // Finger cases are worked out from this size: in a 640 x 480 window, (0.75, 0.5) is expected
    // at (480, 240).
    const float w = float(window_->pixelWidth()), h = float(window_->pixelHeight());
    ASSERT_EQ(w, float(renderer_->width()));  // pointer space and drawing space agree
    // The pushed resize event carries zeros for its size, so w and h can be right only if they are
    // read from the window itself.
    InputEvent resized = ev(T::Resized);
    resized.x = w;
    resized.y = h;

    const struct {
        const char* name;
        std::vector<SDL_Event> in;
        std::vector<InputEvent> out;
        // What pollEvents should return; the two quit cases expect false.
        bool keepRunning = true;
    } cases[] = {
        {"letter", {key(SDL_KEYDOWN, SDLK_a)}, {ev(T::KeyDown, "a", true)}},
        {"letter up", {key(SDL_KEYUP, SDLK_z)}, {ev(T::KeyUp, "z")}},
        {"repeat", {key(SDL_KEYDOWN, SDLK_x, true)}, {ev(T::KeyDown, "x", true, true)}},
        {"digit", {key(SDL_KEYDOWN, SDLK_7)}, {ev(T::KeyDown, "7", true)}},
        {"named keys",
         {key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_SPACE), key(SDL_KEYDOWN, SDLK_RETURN),
          key(SDL_KEYDOWN, SDLK_LEFT), key(SDL_KEYDOWN, SDLK_RIGHT), key(SDL_KEYDOWN, SDLK_UP),
          key(SDL_KEYDOWN, SDLK_DOWN)},
         {ev(T::KeyDown, "escape", true), ev(T::KeyDown, "space", true), ev(T::KeyDown, "return", true),
          ev(T::KeyDown, "left", true), ev(T::KeyDown, "right", true), ev(T::KeyDown, "up", true),
          ev(T::KeyDown, "down", true)}},
        {"function keys",
         {key(SDL_KEYDOWN, SDLK_F1), key(SDL_KEYDOWN, SDLK_F12)},
         {ev(T::KeyDown, "f1", true), ev(T::KeyDown, "f12", true)}},
        {"mouse click",
         {mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), mouseMove(30, 40, SDL_BUTTON_LMASK),
          mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40)},
         {pointer(T::PointerDown, 10, 20, 0, true, "left"), pointer(T::PointerMove, 30, 40, 0, true),
          pointer(T::PointerUp, 30, 40, 0, false, "left")}},
        {"hover", {mouseMove(5, 6, 0)}, {pointer(T::PointerMove, 5, 6, 0, false)}},
        {"finger",
         {finger(SDL_FINGERDOWN, 0, 0.5f, 0.25f), finger(SDL_FINGERMOTION, 0, 0.75f, 0.5f),
          finger(SDL_FINGERUP, 0, 0.75f, 0.5f)},
         {pointer(T::PointerDown, w / 2, h / 4, 1, true), pointer(T::PointerMove, w * 3 / 4, h / 2, 1, true),
          pointer(T::PointerUp, w * 3 / 4, h / 2, 1, false)}},
        {"second finger", {finger(SDL_FINGERDOWN, 41, 0.f, 1.f)}, {pointer(T::PointerDown, 0, h, 42, true)}},
        // SDL copies touches to the mouse and back; each press must arrive once.
        {"mouse made from a touch", {mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID)}, {}},
        {"touch made from the mouse", {finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID)}, {}},
        {"left stick",
         {axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), axis(SDL_CONTROLLER_AXIS_LEFTX, -32768),
          axis(SDL_CONTROLLER_AXIS_LEFTY, 0)},
         {stick(0, 1.f), stick(0, -1.f), stick(1, 0.f)}},
        {"other axes", {axis(SDL_CONTROLLER_AXIS_RIGHTX, 20000), axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000)}, {}},
        {"pad buttons",
         {padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
          padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B),
          padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X),
          padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_Y),
          padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START),
          padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_BACK)},
         {ev(T::GamepadButton, "a", true), ev(T::GamepadButton, "b", false), ev(T::GamepadButton, "x", true),
          ev(T::GamepadButton, "y", true), ev(T::GamepadButton, "start", true), ev(T::GamepadButton, "back", true)}},
        {"focus lost", {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, {ev(T::FocusLost)}},
        {"resized", {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)}, {resized}},
        {"quit", {plain(SDL_QUIT)}, {ev(T::Quit)}, false},
        {"closing the window brings one quit",
         {windowEvent(SDL_WINDOWEVENT_CLOSE), plain(SDL_QUIT)},
         {ev(T::Quit)},
         false},
    };

    // Shared by the cases on purpose: if a poll added to the list and did not replace it, the
    // counts would be wrong from the second case on.
    std::vector<InputEvent> out;
    for (const auto& c : cases) {
        // Copied because SDL_PushEvent takes a non-const pointer and the table is const. It
        // returns 1 when the event was queued, 0 when it was filtered out.
        for (SDL_Event e : c.in) ASSERT_EQ(SDL_PushEvent(&e), 1) << c.name << ": " << SDL_GetError();
        EXPECT_EQ(window_->pollEvents(out), c.keepRunning) << c.name;
        // Asserted because the loop below reads both lists with one index.
        ASSERT_EQ(out.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i) {
            const InputEvent &got = out[i], &want = c.out[i];
            const std::string where = std::string(c.name) + " #" + std::to_string(i);
            EXPECT_EQ(got.type, want.type) << where;
            EXPECT_EQ(got.key, want.key) << where;
            EXPECT_FLOAT_EQ(got.x, want.x) << where;
            EXPECT_FLOAT_EQ(got.y, want.y) << where;
            EXPECT_EQ(got.pointer, want.pointer) << where;
            EXPECT_EQ(got.axis, want.axis) << where;
            EXPECT_FLOAT_EQ(got.value, want.value) << where;
            EXPECT_EQ(got.pressed, want.pressed) << where;
            EXPECT_EQ(got.repeat, want.repeat) << where;
        }
    }
}

TEST_F(SdlWindowTest, PollReplacesThePreviousBatch) {
    // Starts with an old event in the list while nothing new is queued, so an empty result means
    // that the poll cleared it.
    std::vector<InputEvent> out{ev(T::KeyDown, "stale")};
    EXPECT_TRUE(window_->pollEvents(out));
    EXPECT_TRUE(out.empty());
}

TEST_F(SdlWindowTest, TogglesFullscreenAndBack) {
    ASSERT_FALSE(window_->isFullscreen());
    // No events are polled between the toggles and the checks, so the state has to be right as
    // soon as the call returns.
    window_->toggleFullscreen();
    EXPECT_TRUE(window_->isFullscreen());
    window_->toggleFullscreen();
    EXPECT_FALSE(window_->isFullscreen());
    // The Chinese title shows that UTF-8 text reaches SDL unchanged.
    window_->setTitle("玄衡学院 - 测试");
    EXPECT_STREQ(SDL_GetWindowTitle(window_->handle()), "玄衡学院 - 测试");
}

// On a bare X server (Xvfb, no window manager) nobody but the game resizes its window: going
// fullscreen from a small window must make the window itself as big as the screen, since SDL
// draws for the screen's size from then on, and coming back gives the small window again.
TEST_F(SdlWindowTest, FullscreenFromASmallWindowCoversTheScreenOnABareXServer) {
    // Polls for about 100 ms so that a size change can reach the server and come back. The size
    // starts at -1, and the test takes a width still below zero to mean that there is no X server
    // to ask.
    auto shown = [&] {
        std::vector<InputEvent> ignored;
        for (int i = 0; i < 10; ++i) {
            window_->pollEvents(ignored);
            SDL_Delay(10);
        }
        std::pair<int, int> size{-1, -1};
        test::xWindowSize(window_->handle(), size.first, size.second);
        return size;
    };
    if (shown().first < 0) GTEST_SKIP() << "not on an X server (run under xvfb-run to see it)";
    SDL_Rect screen;
    // Asserted because the rectangle is uninitialised until this call succeeds.
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_->handle()), &screen), 0);
    // Pins down the starting size, so that the last check really shows a return to it.
    ASSERT_EQ(shown(), std::pair(640, 480));
    window_->toggleFullscreen();
    EXPECT_EQ(shown(), std::pair(screen.w, screen.h));
    // The window's own idea of its width must follow what the server shows, since drawing and
    // pointer positions are based on it.
    EXPECT_EQ(window_->pixelWidth(), screen.w);
    window_->toggleFullscreen();
    EXPECT_EQ(shown(), std::pair(640, 480));
}

}  // namespace
}  // namespace xh
