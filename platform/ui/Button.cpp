/*
 * Stores which game handler a button calls, works out from its own flag and the groups above it
 * whether it may be used, and asks the UiSystem whether it is held down.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiSystem.h"

namespace xh {

Button& Button::bind(std::string handlerName, int handlerIndex, std::function<void()> callback) {
    handler = std::move(handlerName);
    index = handlerIndex;
    onClick = std::move(callback);
    return *this;
}

bool Button::isInteractable() const {
    if (!interactable) return false;
    for (const GameObject* go = &gameObject(); go; go = go->parent()) {
        for (auto& c : go->components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->interactable)
                return false;
        // Stops at the canvas, whose own groups were checked just above; groups further up have no
        // say.
        if (go->getComponent<Canvas>()) break;
    }
    return true;
}

bool Button::isPressed() const {
    auto* ui = world().system<UiSystem>();
    return ui && ui->isPressed(*this);
}

}  // namespace xh
