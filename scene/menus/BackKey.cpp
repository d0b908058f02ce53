#include "scene/menus/BackKey.h"

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace xh {

namespace {

// Later children draw over earlier ones, and a child over its parent: the first BackKey met
// walking that order backwards belongs to the layer on top.
BackKey* topmost(GameObject& go) {
    const auto& children = go.transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        GameObject& child = (*it)->gameObject();
        if (!child.activeSelf()) continue;
        if (BackKey* k = topmost(child)) return k;
    }
    return go.getComponent<BackKey>();
}

}  // namespace

GameObject* goesBackBy(GameObject* layer, Button* control) {
    if (!layer) return layer;
    BackKey* k = layer->getComponent<BackKey>();
    if (!k) k = layer->addComponent<BackKey>();
    k->control = control;
    return layer;
}

GameObject* goesBackBy(GameObject* layer, GameObject* holder, const std::string& controlName) {
    GameObject* c = holder ? holder->findChild(controlName) : nullptr;
    return goesBackBy(layer, c ? c->getComponent<Button>() : nullptr);
}

bool pressBack(GameObject& canvas) {
    const auto& screens = canvas.transform().children();
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        GameObject& screen = (*it)->gameObject();
        if (!screen.activeSelf()) continue;
        // Only the topmost open screen answers: what lies below it is covered.
        BackKey* k = topmost(screen);
        Button* b = k ? k->control.get() : nullptr;
        if (!b || !b->gameObject().activeInHierarchy() || !b->isInteractable()) return false;
        return UiSystem::of(screen.world()).click(*b);
    }
    return false;
}

}  // namespace xh
