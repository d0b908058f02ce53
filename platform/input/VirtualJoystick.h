// The on-screen stick the hero moves with, fed by three sources:
//   - a touch or mouse drag that starts in the lower-left part of the window: the stick's base
//     floats to where the press began, and the knob's offset from it over `radius` pixels is
//     the deflection (zero inside the dead zone);
//   - WASD and the arrow keys (a diagonal has length 1);
//   - the gamepad's left stick (its dead zone is the Input system's).
// The axes come from the first source with a deflection, in that order; isDragged() is true
// while any source is in use (a held drag counts even inside its dead zone). A scripted
// override, set by the automation interface, replaces all three and counts as dragged.
// Readings come from the world's Input system (see Input::of); without one only an override
// moves the stick. They are brought up to date with the frame's input on the first query of
// each frame, so a fixedUpdate reading the stick sees this frame's touches.
#pragma once
#include <functional>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace xh {

class VirtualJoystick : public Component {
public:
    // Where a press starts a drag: this fraction of the window's width and height, measured
    // from its lower-left corner.
    Vec2 region{0.5f, 0.6f};
    float radius = 100;      // window pixels from the base to full deflection
    float deadZone = 0.08f;  // fraction of the radius
    // The region and the fixed base are measured from the lower-right corner instead.
    bool fromRight = false;
    // Set: the base stays at this point (fractions of the window from the region's corner)
    // and a press anywhere in the region deflects from there; unset, the base floats.
    std::optional<Vec2> fixedBase;

    // Whether something drawn over the stick's field takes the pointer at a window point (a
    // dialog over the battle, say). A drag over such a layer is not the stick's: one under way
    // lets go as its pointer gets there, and a press there starts none. Unset, nothing does.
    std::function<bool(Vec2)> covered;

    // The window size for the region; unset, the Input system's size is used.
    void setWindowSize(int w, int h);

    bool isDragged() const;
    float horizontal() const;  // -1..1, right positive
    float vertical() const;    // -1..1, up positive
    Vec2 axes() const;         // never longer than 1

    // Scripted deflection (clamped to length 1), until cleared.
    void setOverride(float ax, float ay);
    void clearOverride() { override_.reset(); }
    bool hasOverride() const { return override_.has_value(); }

    // The drag in progress, in window pixels, for drawing the stick.
    bool touchActive() const;
    Vec2 touchBase() const;

    void update() override { refresh(); }

private:
    void refresh() const;

    std::optional<Vec2> override_;
    int windowW_ = 0, windowH_ = 0;
    mutable long long frame_ = -1;
    mutable std::optional<long long> dragPointer_;
    mutable Vec2 base_;
    mutable Vec2 axes_;
    mutable bool active_ = false;
};

}  // namespace xh
