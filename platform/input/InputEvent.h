// Platform-neutral input events, produced by the window backend and by scripts.
#pragma once
#include <string>

namespace xh {

struct InputEvent {
    enum class Type {
        Quit,
        KeyDown,
        KeyUp,
        PointerDown,  // mouse button or finger, in window pixels
        PointerMove,
        PointerUp,
        GamepadAxis,    // axis 0 = left x, 1 = left y, value -1..1
        GamepadButton,  // button name "a", "b", "start", ...; pressed flag
        FocusLost,
        Resized,
    };
    Type type = Type::Quit;
    std::string key;        // key name for KeyDown/KeyUp ("x", "escape", "left", "f3", ...); button name
    float x = 0, y = 0;     // pointer position in window pixels
    long long pointer = 0;  // 0 = mouse, else a finger id
    int axis = 0;
    float value = 0;
    bool pressed = false;
    bool repeat = false;
};

}  // namespace xh
