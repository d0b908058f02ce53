// The full-screen fade: covers the screen, runs a continuation at full cover, uncovers.
// Runs on unscaled time so it finishes over paused screens.
#pragma once
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"
#include "platform/tween/Tween.h"

namespace xh {

class CanvasGroup;

class UI_Change : public Component {
public:
    Ref<CanvasGroup> canvasGroup;
    void checkWiring(Wiring& w) const override { w.require("canvasGroup", canvasGroup); }
    float showTime = 0.5f;

    void Show(std::function<void()> action);

private:
    Routine ShowAction(std::function<void()> action);
    TweenHandle fade_;
};

}  // namespace xh
