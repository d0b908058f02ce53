/*
 * Folds pointers, keys and the gamepad stick into one deflection, lazily: the const queries call
 * refresh(), which works once per frame number and keeps its results in mutable members. An
 * override is laid over those results at query time, not stored in them, so clearing it brings
 * back the live reading at once. What carries over from frame to frame is the drag, held as a
 * pointer id and a base point.
 */
#include "platform/input/VirtualJoystick.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace xh {

void VirtualJoystick::setWindowSize(int w, int h) {
    windowW_ = w;
    windowH_ = h;
}

void VirtualJoystick::setOverride(float ax, float ay) {
    Vec2 v{ax, ay};
    float len = v.length();
    // (3, 4) has length 5 and becomes (0.6, 0.8); anything within length 1 is kept as given, and
    // (0, 0) is still an override that holds the stick still.
    override_ = len > 1 ? v / len : v;
}

bool VirtualJoystick::isDragged() const {
    refresh();
    return override_ || active_;
}

Vec2 VirtualJoystick::axes() const {
    refresh();
    return override_ ? *override_ : axes_;
}

float VirtualJoystick::horizontal() const {
    return axes().x;
}
float VirtualJoystick::vertical() const {
    return axes().y;
}

bool VirtualJoystick::touchActive() const {
    refresh();
    return dragPointer_.has_value();
}

Vec2 VirtualJoystick::touchBase() const {
    refresh();
    return base_;
}

void VirtualJoystick::refresh() const {
    long long frame = world().time().frameCount();
    if (frame == frame_) return;
    frame_ = frame;
    const Input* input = world().system<Input>();
    if (!input) {  // no input in this world (yet): only an override moves the stick
        dragPointer_.reset();
        axes_ = {};
        active_ = false;
        return;
    }
    const Input& in = *input;

    // The drag ends when its pointer lifts; one lifted and pressed again within the frame
    // starts over like any new press.
    if (dragPointer_) {
        const Input::Pointer* p = in.pointer(*dragPointer_);
        if (!p || !p->down || p->justPressed || (covered && covered(p->position))) dragPointer_.reset();
    }
    if (!dragPointer_) {
        float w = static_cast<float>(windowW_ > 0 ? windowW_ : in.windowWidth());
        float h = static_cast<float>(windowH_ > 0 ? windowH_ : in.windowHeight());
        for (const Input::Pointer& p : in.pointers()) {
            // In a 1280 x 720 window the default region is x <= 640 and y >= 720 * 0.4 = 288, as
            // window y grows downwards.
            const bool across = fromRight ? p.pressPosition.x >= w * (1 - region.x) : p.pressPosition.x <= w * region.x;
            const bool inside = across && p.pressPosition.y >= h * (1 - region.y);
            if (p.justPressed && p.down && inside && !(covered && covered(p.pressPosition))) {
                dragPointer_ = p.id;
                base_ = p.pressPosition;
                if (fixedBase) base_ = {w * (fromRight ? 1 - fixedBase->x : fixedBase->x), h * (1 - fixedBase->y)};
                break;
            }
        }
    }

    Vec2 drag;
    if (dragPointer_) {
        Vec2 off = in.pointer(*dragPointer_)->position - base_;
        drag = applyDeadZone(Vec2{off.x, -off.y} / radius, deadZone);  // window y runs down
    }
    auto key = [&](const char* a, const char* b) { return in.getKey(a) || in.getKey(b); };
    Vec2 keys =
        Vec2{float(key("d", "right")) - float(key("a", "left")), float(key("w", "up")) - float(key("s", "down"))}
            .normalized();
    Vec2 stick = in.leftStick();

    active_ = dragPointer_ || keys != Vec2{} || stick != Vec2{};
    // A drag resting inside its dead zone leaves drag at zero, so the keys or the gamepad can
    // steer meanwhile.
    axes_ = drag != Vec2{} ? drag : keys != Vec2{} ? keys : stick;
}

}  // namespace xh
