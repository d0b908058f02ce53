// The World's interface: draws every canvas and routes the pointer. Draw order is hierarchy
// order (later siblings and children on top; canvases by sortOrder, then creation), and the
// pointer goes to the topmost raycast target under it: a button there (or the nearest one
// above it) is pressed, anything else just stops the pointer.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/System.h"
#include "platform/input/InputEvent.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiGeometry.h"

namespace xh {

class Button;
class Canvas;
class GameObject;
class World;

class UiSystem : public System {
public:
    // The World's interface system, added on first use.
    static UiSystem& of(World& world);

    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);
    // Live canvases in draw order.
    std::vector<Canvas*> canvases() const;
    // Tells every canvas the window size (draw() does it from the renderer).
    void setOutputSize(int width, int height);

    // Window pixels. Each returns whether the interface took the event: a press on a raycast
    // target, and every later move and release of that pointer.
    bool pointerDown(float x, float y, long long pointerId = 0);
    bool pointerMove(float x, float y, long long pointerId = 0);
    bool pointerUp(float x, float y, long long pointerId = 0);
    // Pointer events of the window; other events are not the interface's.
    bool handle(const InputEvent& e);

    // The object holding the topmost raycast target under a window point, or null.
    GameObject* raycast(float x, float y) const;

    // Buttons bound to this handler and index that a player could use now: active, enabled,
    // interactable and not faded out. In draw order.
    std::vector<Button*> findButtons(const std::string& handler, int index = -1) const;
    // Presses a button as a click would; false when it is inactive or not interactable.
    bool click(Button& b);
    bool isPressed(const Button& b) const;

    // Keyboard and gamepad focus. The controls it moves among are those a player could press
    // now with the pointer: findable as above and not covered at their centre (so only the
    // topmost layer's), in screen order, top to bottom then left to right. When the focused
    // control is no longer among them (a layer opened or closed), the first one is focused.
    std::vector<Button*> focusOrder() const;
    Button* focused();
    // To the nearest control in that direction (canvas axes, y up); none there, it stays.
    void moveFocus(Vec2 direction);
    // Presses the focused control; false when there is none.
    bool pressFocused();
    // The ring around the focused control is drawn from the first move until the pointer is
    // used again.
    void showFocus(bool on) { showFocus_ = on; }
    bool focusShown() const { return showFocus_; }

    void draw(Renderer& r);

private:
    struct Press {
        Ref<Button> button;  // empty: the press landed on something that only blocks
        bool over = true;
    };
    std::vector<Canvas*> sorted() const;
    Button* buttonAt(float x, float y) const;

    struct Target {
        Button* button;
        Rect rect;  // on its canvas
        const Canvas* canvas;
    };
    std::vector<Target> focusTargets() const;

    std::vector<Ref<Canvas>> canvases_;
    std::map<long long, Press> presses_;
    Ref<Button> focus_;
    bool showFocus_ = false;
};

}  // namespace xh
