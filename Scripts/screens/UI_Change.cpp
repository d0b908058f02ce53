/*
 * Fades a canvas group in and out around an action, as one routine that Show restarts by name. A
 * new Show therefore replaces a fade under way, and an earlier action that has not run yet is
 * dropped.
 */
#include "Scripts/screens/UI_Change.h"

#include "platform/ui/CanvasGroup.h"

namespace xh {

void UI_Change::Show(std::function<void()> action) {
    gameObject().setActive(true);
    stopRoutine("ShowAction");
    startRoutine("ShowAction", ShowAction(std::move(action)));
}

Routine UI_Change::ShowAction(std::function<void()> action) {
    if (fade_.isActive()) fade_.pause();
    canvasGroup->setAlpha(0);
    fade_ = fadeTo(canvasGroup, 1.0f, showTime).setEase(Ease::InSine).setUnscaled(true);
    while (fade_.isPlaying()) co_await WaitForEndOfFrame{};
    if (action) action();
    // Gives the action's changes a frame under full cover before the fade out begins.
    co_await WaitForEndOfFrame{};
    fade_ = fadeTo(canvasGroup, 0.0f, showTime).setEase(Ease::InSine).setUnscaled(true);
    while (fade_.isPlaying()) co_await WaitForEndOfFrame{};
    gameObject().setActive(false);
    co_await WaitForNextFrame{};
}

}  // namespace xh
