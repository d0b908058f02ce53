/*
 * Turns text commands into input events for a Game, and turns input events back into lines of the
 * same syntax. A command's arguments are checked first, then copied into a local InputEvent, which
 * goes to Game::handleEvent; a refused command fills `error`, returns false and sends nothing.
 * Pointer, pad, focus and resize lines written by inputEventLine follow the syntax the commands
 * here read, so a change to one side needs the matching change on the other. Sizes take a second
 * path: they set the window or the headless drawing surface directly, not only through an event.
 */
#include "scene/automation/InputAutomation.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include "platform/app/Runner.h"
#include "platform/app/SdlWindow.h"
#include "platform/input/InputEvent.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/UiSystem.h"
#include "scene/Game.h"
#include "scene/automation/Automation.h"

namespace xh {

namespace {

using Args = std::vector<std::string>;

// Accepts the text only if the number takes up the whole of it: "1.5" passes, "1.5px" stops early
// and fails, and so does an empty string. The isfinite test refuses "inf" and "nan", which
// from_chars would read. `out` may already be overwritten when this returns false, so callers must
// drop it then.
bool parseFloat(const std::string& s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Whole-string match as in parseFloat; a value too large for long long is refused through r.ec.
bool parseLong(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Nine significant digits give a float back exactly.
std::string num(float v) {
    char buf[32];
    // The width of nine digits is a limit, not padding: 10.5 is written as "10.5" and 20 as "20".
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

bool size(const Args& a, int& w, int& h, const char* cmd, std::string& error) {
    long long lw = 0, lh = 0;
    // The range is tested on the 64-bit values, so the casts to int below cannot lose anything. On
    // failure w and h stay as the caller set them.
    if (a.size() != 2 || !parseLong(a[0], lw) || !parseLong(a[1], lh) || lw < 1 || lh < 1 || lw > 16384 || lh > 16384)
        return error = std::string(cmd) + ": expected a width and a height in pixels (1 to 16384)", false;
    w = static_cast<int>(lw);
    h = static_cast<int>(lh);
    return true;
}

// The drawing surface of a headless game becomes w x h; a real window keeps its own size.
void useSurface(Game& game, int w, int h) {
    // A game without a runner has no renderer to resize, but its UI still gets the new size. With
    // a renderer other than NullRenderer the function returns before touching the UI, so the UI
    // keeps matching the real window.
    if (Runner* r = game.runner()) {
        auto* null = dynamic_cast<NullRenderer*>(&r->renderer());
        if (!null) return;
        null->setSize(w, h);
    }
    UiSystem::of(game.world()).setOutputSize(w, h);
}

bool pointer(Game& game, const Args& a, std::string& error) {
    using T = InputEvent::Type;
    const char* usage = "pointer: expected 'pointer down|move|up X Y [id=N] [button=NAME] [drag]'";
    if (a.size() < 3) return error = usage, false;
    InputEvent e;
    if (a[0] == "down")
        e.type = T::PointerDown;
    else if (a[0] == "move")
        e.type = T::PointerMove;
    else if (a[0] == "up")
        e.type = T::PointerUp;
    else
        return error = usage, false;
    if (!parseFloat(a[1], e.x) || !parseFloat(a[2], e.y)) return error = usage, false;
    // For a move, `pressed` means dragging and starts out false; only the "drag" option below sets
    // it.
    e.pressed = e.type == T::PointerDown;
    for (size_t i = 3; i < a.size(); ++i) {
        const std::string& o = a[i];
        // A malformed id such as "id=2x" does not continue here; it falls through to the
        // unknown-option error. The event may have been changed by then, but it is local and never
        // sent.
        if (o.rfind("id=", 0) == 0 && parseLong(o.substr(3), e.pointer)) continue;
        // "button=" is 7 characters long, so the length test refuses an empty button name.
        if (o.rfind("button=", 0) == 0 && o.size() > 7) {
            e.key = o.substr(7);
            continue;
        }
        // "drag" after down or up is reported as an unknown option.
        if (o == "drag" && e.type == T::PointerMove) {
            e.pressed = true;
            continue;
        }
        return error = "pointer: unknown option '" + o + "'", false;
    }
    // Sent only once every option has been accepted, so a bad command has no partial effect.
    game.handleEvent(e);
    return true;
}

bool pad(Game& game, const Args& a, std::string& error) {
    InputEvent e;
    if (a.size() == 3 && a[0] == "axis") {
        long long axis = 0;
        // The range test relies on parseFloat refusing NaN: both comparisons would be false for it
        // and it would pass as valid.
        if (!parseLong(a[1], axis) || axis < 0 || axis > 5 || !parseFloat(a[2], e.value) || e.value < -1 || e.value > 1)
            return error = "pad: expected 'pad axis N VALUE' with N 0-5 and VALUE -1..1", false;
        e.type = InputEvent::Type::GamepadAxis;
        e.axis = static_cast<int>(axis);
    } else if (a.size() == 2 && (a[0] == "down" || a[0] == "up")) {
        e.type = InputEvent::Type::GamepadButton;
        e.key = a[1];
        e.pressed = a[0] == "down";
    } else {
        return error = "pad: expected 'pad axis N VALUE' or 'pad down|up NAME'", false;
    }
    game.handleEvent(e);
    return true;
}

}  // namespace

void addInputAutomation(Game& game, Automation& automation) {
    // The handlers copy this pointer, not the local reference, so the Game must still exist
    // whenever one of the commands runs.
    Game* g = &game;
    automation.addCommand("pointer down|move|up X Y [id=N] [button=NAME] [drag]",
                          "a mouse (id 0) or finger event at window pixels (X, Y)",
                          [g](const Args& a, std::ostream&, std::string& error) { return pointer(*g, a, error); });
    automation.addCommand("pad axis N VALUE / pad down|up NAME",
                          "the gamepad's left stick (axis 0 x, 1 y, -1..1) or a button",
                          [g](const Args& a, std::ostream&, std::string& error) { return pad(*g, a, error); });
    automation.addCommand("focus lost", "the window lost the focus (a running battle pauses)",
                          [g](const Args& a, std::ostream&, std::string& error) {
                              if (a.size() != 1 || a[0] != "lost") return error = "focus: expected 'focus lost'", false;
                              InputEvent e;
                              e.type = InputEvent::Type::FocusLost;
                              g->handleEvent(e);
                              return true;
                          });
    automation.addCommand("resize W H", "the window's drawing size became W x H pixels",
                          [g](const Args& a, std::ostream&, std::string& error) {
                              int w = 0, h = 0;
                              if (!size(a, w, h, "resize", error)) return false;
                              // The surface changes before the event goes out, so code reacting to
                              // Resized finds the new size already in place.
                              useSurface(*g, w, h);
                              InputEvent e;
                              e.type = InputEvent::Type::Resized;
                              // Sizes up to 16384 fit a float exactly, so inputEventLine can cast
                              // them back to the same integers.
                              e.x = static_cast<float>(w);
                              e.y = static_cast<float>(h);
                              g->handleEvent(e);
                              return true;
                          });
    // Unlike "resize", this command sends no Resized event itself; it only sets the size.
    automation.addCommand("window W H", "the size the recorded window had (headless: the drawing surface)",
                          [g](const Args& a, std::ostream&, std::string& error) {
                              int w = 0, h = 0;
                              if (!size(a, w, h, "window", error)) return false;
                              // In the window the window itself takes the size; headless, the surface drawn on.
                              if (SdlWindow* win = g->window())
                                  win->setSize(w, h);
                              else
                                  useSurface(*g, w, h);
                              return true;
                          });
}

// Gives the command line for an event, or an empty string when there is nothing to write, so
// callers must check for that. For example, a pressed move of pointer 2 at (10.5, 20) without a
// key gives "pointer move 10.5 20 id=2 drag".
std::string inputEventLine(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::KeyDown:
            // Repeats of a held key are dropped, which leaves one line for the press itself.
            return e.repeat || e.key.empty() ? "" : "key down " + e.key;
        case T::KeyUp:
            return e.key.empty() ? "" : "key up " + e.key;
        case T::PointerDown:
        case T::PointerMove:
        case T::PointerUp: {
            std::string line = std::string("pointer ") +
                               (e.type == T::PointerDown ? "down"
                                : e.type == T::PointerUp ? "up"
                                                         : "move") +
                               " " + num(e.x) + " " + num(e.y);
            // Id 0 is left out, so a reader of the line falls back on the pointer value a new
            // InputEvent starts with.
            if (e.pointer != 0) line += " id=" + std::to_string(e.pointer);
            if (!e.key.empty()) line += " button=" + e.key;
            // Down and up already tell the pressed state by their word; only a move needs the
            // extra mark.
            if (e.type == T::PointerMove && e.pressed) line += " drag";
            return line;
        }
        case T::GamepadAxis:
            return "pad axis " + std::to_string(e.axis) + " " + num(e.value);
        case T::GamepadButton:
            return e.key.empty() ? "" : std::string("pad ") + (e.pressed ? "down " : "up ") + e.key;
        case T::FocusLost:
            return "focus lost";
        case T::Resized:
            return "resize " + std::to_string(static_cast<int>(e.x)) + " " + std::to_string(static_cast<int>(e.y));
        case T::Quit:
            return "";
    }
    // Reached only if `type` holds a value outside the cases above, since each case returns.
    return "";
}

}  // namespace xh
