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

    void draw(Renderer& r);

private:
    struct Press {
        Ref<Button> button;  // empty: the press landed on something that only blocks
        bool over = true;
    };
    std::vector<Canvas*> sorted() const;
    Button* buttonAt(float x, float y) const;

    std::vector<Ref<Canvas>> canvases_;
    std::map<long long, Press> presses_;
};

}  // namespace xh
