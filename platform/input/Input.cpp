/*
 * Turns a stream of input events into state that holds still for a frame. Events wait in queue_
 * until beginFrame() has cleared the last frame's edges, then run in arrival order through
 * apply(), which updates the key, button, pointer, axis and window fields. The queries only read
 * those fields. Press counts live apart from the edges, because fixedStep() clears them and not
 * every frame has a step.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/core/World.h"

namespace xh {

// Reshapes the length and keeps the direction. With a dead zone of 0.2, a length of 0.6 becomes
// (0.6 - 0.2) / 0.8 = 0.5, and a corner reading of (1, 1) is cut to length 1.
Vec2 applyDeadZone(Vec2 v, float deadZone) {
    float len = v.length();
    // For a dead zone of zero or more this also catches length zero, which the division by len
    // below could not take.
    if (len <= deadZone) return {};
    float shaped = std::min(1.0f, (len - deadZone) / (1 - deadZone));
    return v * (shaped / len);
}

Input& Input::of(World& world) {
    if (Input* in = world.system<Input>()) return *in;
    return *world.addSystem(std::make_unique<Input>());
}

// Compares lowercased bytes, so "Escape" and "escape" share one entry. The lambda takes unsigned
// char because tolower is undefined for most negative values.
bool Input::NoCase::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

void Input::push(const InputEvent& e) {
    queue_.push_back(e);
}

void Input::beginFrame(World& world) {
    // Last frame's edges are over; lifted fingers leave.
    const bool stopped = world.time().timeScale() <= 0;
    for (Buttons* set : {&keys_, &buttons_})
        for (auto& [name, b] : *set) {
            b.pressed = b.released = false;
            // Presses left over while time stands still are dropped, or they would all reach the
            // first step after the pause.
            if (stopped) b.latched = 0;
        }
    // A lifted finger has had its one frame of justReleased by now. Erasing shifts the entries
    // behind it, so a Pointer address must not be kept across frames.
    std::erase_if(pointers_, [](const Pointer& p) { return p.id != 0 && !p.down; });
    for (Pointer& p : pointers_) p.justPressed = p.justReleased = false;

    std::vector<InputEvent> events;
    events.swap(queue_);
    for (const InputEvent& e : events) apply(e);
}

// Edges come from comparing with the stored level, so a repeated down on a held key does nothing.
// Down, up, down within one frame leaves pressed, released and down all true and adds 2 to
// latched.
void Input::press(Buttons& set, const std::string& name, bool down) {
    Button& b = set[name];
    if (down && !b.down) {
        b.pressed = true;
        ++b.latched;
    }
    if (!down && b.down) b.released = true;
    b.down = down;
}

const Input::Button* Input::find(const Buttons& set, std::string_view name) {
    auto it = set.find(name);
    return it == set.end() ? nullptr : &it->second;
}

// A new entry starts out up. The reference holds only until another pointer is added, as push_back
// may move the vector.
Input::Pointer& Input::pointerEntry(long long id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back({});
    pointers_.back().id = id;
    return pointers_.back();
}

void Input::apply(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown:
        case T::KeyUp:
            if (!e.key.empty()) press(keys_, e.key, e.type == T::KeyDown);
            break;
        case T::GamepadButton:
            if (!e.key.empty()) press(buttons_, e.key, e.pressed);
            break;
        case T::GamepadAxis:
            if (e.axis >= 0 && e.axis < static_cast<int>(axes_.size())) axes_[static_cast<size_t>(e.axis)] = e.value;
            break;
        case T::PointerDown:
        case T::PointerUp: {
            // The mouse's other buttons are not a pointer; scripts may leave the button unnamed.
            if (e.pointer == 0 && !e.key.empty() && e.key != "left") break;
            Pointer& p = pointerEntry(e.pointer);
            p.position = {e.x, e.y};
            bool down = e.type == T::PointerDown;
            if (down && !p.down) {
                p.justPressed = true;
                // Set on the edge alone, so a second down event while held moves position but not
                // the start of the press.
                p.pressPosition = p.position;
            }
            if (!down && p.down) p.justReleased = true;
            // Written last, since both edge tests above need the old value.
            p.down = down;
            break;
        }
        case T::PointerMove:
            // A move from an unknown finger adds an entry that is not down; the next beginFrame()
            // erases it unless a press follows in this same batch.
            pointerEntry(e.pointer).position = {e.x, e.y};
            break;
        case T::Resized:
            setWindowSize(static_cast<int>(e.x), static_cast<int>(e.y));
            break;
        case T::Quit:
        case T::FocusLost:
            break;  // the app's business; the window sends the key releases itself
    }
}

bool Input::getKey(std::string_view name) const {
    const Button* b = find(keys_, name);
    return b && b->down;
}
bool Input::getKeyDown(std::string_view name) const {
    const Button* b = find(keys_, name);
    return b && b->pressed;
}
bool Input::getKeyUp(std::string_view name) const {
    const Button* b = find(keys_, name);
    return b && b->released;
}

// Reading does not use up the count, so several callers in one step get the same number.
int Input::keyPresses(std::string_view name) const {
    const Button* b = find(keys_, name);
    return b ? b->latched : 0;
}
int Input::buttonPresses(std::string_view name) const {
    const Button* b = find(buttons_, name);
    return b ? b->latched : 0;
}

void Input::fixedStep(World&) {
    // The step that ran has seen them.
    for (Buttons* set : {&keys_, &buttons_})
        for (auto& [name, b] : *set) b.latched = 0;
}

bool Input::getButton(std::string_view name) const {
    const Button* b = find(buttons_, name);
    return b && b->down;
}
bool Input::getButtonDown(std::string_view name) const {
    const Button* b = find(buttons_, name);
    return b && b->pressed;
}
bool Input::getButtonUp(std::string_view name) const {
    const Button* b = find(buttons_, name);
    return b && b->released;
}

const Input::Pointer* Input::pointer(long long id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}
bool Input::pointerDown(long long id) const {
    const Pointer* p = pointer(id);
    return p && p->down;
}
bool Input::pointerJustPressed(long long id) const {
    const Pointer* p = pointer(id);
    return p && p->justPressed;
}
bool Input::pointerJustReleased(long long id) const {
    const Pointer* p = pointer(id);
    return p && p->justReleased;
}
// An unknown pointer reads as the origin; call pointer() to tell that from a real position there.
Vec2 Input::pointerPosition(long long id) const {
    const Pointer* p = pointer(id);
    return p ? p->position : Vec2{};
}

Vec2 Input::leftStick() const {
    return applyDeadZone({axes_[0], -axes_[1]}, stickDeadZone);
}

float Input::axis(int index) const {
    return index >= 0 && index < static_cast<int>(axes_.size()) ? axes_[static_cast<size_t>(index)] : 0.0f;
}

void Input::setWindowSize(int w, int h) {
    if (w <= 0 || h <= 0) return;  // minimised: keep the last real size
    windowW_ = w;
    windowH_ = h;
}

}  // namespace xh
