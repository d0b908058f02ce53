// A clickable control. A click is a pointer going down and up on the same button (or a
// programmatic UiSystem::click). The handler name and index say which game handler the
// button calls, so automation can find "the visible button bound to UI_Main.btnMain, 2".
//   btn->bind("UI_Main.btnStage", 2, [ui] { ui->btnStage(2); });
#pragma once
#include <functional>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/ui/Widget.h"

namespace xh {

class Button : public Widget {
public:
    std::function<void()> onClick;
    std::string handler;  // "Class.method" of the bound handler
    int index = -1;       // its integer argument, -1 for none
    bool interactable = true;
    // Multiplies the button's subtree while a pointer holds it down over it.
    Color pressedTint = Color::rgba(200, 200, 200);

    Button& bind(std::string handlerName, int handlerIndex, std::function<void()> callback);

    // Interactable itself and inside no group that is not.
    bool isInteractable() const;
    // Held down by a pointer that is still over it.
    bool isPressed() const;
};

}  // namespace xh
