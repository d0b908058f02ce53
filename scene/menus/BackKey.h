// Esc and gamepad B in the menus: the topmost open layer goes back exactly as its own close
// control would. A layer without a BackKey has no way back by key (the hub, the revival
// offer, the result, a playing video), so the key does nothing there.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Button;

class BackKey : public Component {
public:
    // The layer's close control; while it is hidden or disabled the key does nothing.
    Ref<Button> control;
    // A layer given a way back must name a control: one found by a wrong name would be no way back.
    void checkWiring(Wiring& w) const override { w.require("control", control); }
};

// Marks `layer` as closed by `control`; returns the layer.
GameObject* goesBackBy(GameObject* layer, Button* control);
// The same with the close control found by name among the children of `holder`.
GameObject* goesBackBy(GameObject* layer, GameObject* holder, const std::string& controlName);

// Presses the close control of the topmost open layer of the topmost open screen under
// `canvas`; false when that layer has no way back.
bool pressBack(GameObject& canvas);

}  // namespace xh
