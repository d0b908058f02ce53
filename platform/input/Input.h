// The world's input state: keys, pointers and the gamepad, as of the start of the frame.
// The window backend and scripts push() events at any time; they take effect together when
// the next frame begins (before any fixed step), so everything in one frame sees the same
// state. "Down" and "up" edges last for the frame in which they happened, even when a key
// went down and up again inside one frame. Code that runs in fixed steps counts presses
// instead (keyPresses): a frame may run no fixed step, or several.
//
//   Input& in = Input::of(world());
//   if (in.getKeyDown("x")) attack();
#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/input/InputEvent.h"

namespace xh {

class World;

class Input : public System {
public:
    // The world's Input, added on first use.
    static Input& of(World& world);

    void push(const InputEvent& e);
    void beginFrame(World&) override;

    // Keys by the names the window gives ("x", "escape", "left", "f3", "space", ...); case
    // does not matter. Held key repeats are not new presses.
    bool getKey(std::string_view name) const;
    bool getKeyDown(std::string_view name) const;
    bool getKeyUp(std::string_view name) const;

    // Presses for the fixed step: every down edge counts once, in the first fixed step that runs
    // after the frame it came in (a frame without a step hands it on), and in that step only.
    // While the world's time stands still no step can take them, and they are not kept.
    int keyPresses(std::string_view name) const;
    int buttonPresses(std::string_view name) const;
    void fixedStep(World&) override;

    // Pointer 0 is the mouse (its left button); other ids are fingers. Positions are window
    // pixels, y down; convert with the canvas or a Camera as needed. A finger's entry goes
    // away the frame after it is lifted; the mouse keeps its last position.
    struct Pointer {
        long long id = 0;
        Vec2 position;
        Vec2 pressPosition;  // where the current or last press began
        bool down = false;
        bool justPressed = false;
        bool justReleased = false;
    };
    const std::vector<Pointer>& pointers() const { return pointers_; }
    const Pointer* pointer(long long id) const;
    bool pointerDown(long long id = 0) const;
    bool pointerJustPressed(long long id = 0) const;
    bool pointerJustReleased(long long id = 0) const;
    Vec2 pointerPosition(long long id = 0) const;

    // Gamepad. The left stick with y up (the window reports it y down), zero inside the dead
    // zone and rescaled from its edge to 1 outside it, never longer than 1.
    float stickDeadZone = 0.2f;
    Vec2 leftStick() const;
    float axis(int index) const;  // as reported: 0 = left x, 1 = left y (down positive)
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;

    // Drawable size in pixels, from Resized events; 1280 x 720 until told.
    int windowWidth() const { return windowW_; }
    int windowHeight() const { return windowH_; }
    void setWindowSize(int w, int h);

private:
    struct Button {
        bool down = false, pressed = false, released = false;
        int latched = 0;  // presses not yet seen by a fixed step
    };
    struct NoCase {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using Buttons = std::map<std::string, Button, NoCase>;
    static void press(Buttons& set, const std::string& name, bool down);
    static const Button* find(const Buttons& set, std::string_view name);
    Pointer& pointerEntry(long long id);
    void apply(const InputEvent& e);

    std::vector<InputEvent> queue_;
    Buttons keys_;
    Buttons buttons_;
    std::vector<Pointer> pointers_;
    std::array<float, 6> axes_{};
    int windowW_ = 1280, windowH_ = 720;
};

// Shapes a stick reading: zero up to the dead zone, then 0..1 out to the rim, length <= 1.
Vec2 applyDeadZone(Vec2 v, float deadZone);

}  // namespace xh
