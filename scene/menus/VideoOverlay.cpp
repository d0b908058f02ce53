/*
 * Runs a countdown video and a closable advertisement as two named routines on one shared game
 * object. playing_ tells whether a video is on; finish clears it, hides the video panel and tells
 * the host the outcome, whether the countdown, a skip or a new video ended it. Closing one panel
 * deactivates the object only if the other is not in use.
 */
#include "scene/menus/VideoOverlay.h"

#include <cmath>
#include <string>

#include "platform/core/World.h"
#include "platform/host/NativeHost.h"
#include "platform/ui/Text.h"

namespace xh {

void VideoOverlay::playVideo(int) {
    if (playing_) finish(false);
    playing_ = true;
    gameObject().setActive(true);
    ad_panel->setActive(false);
    stopRoutine("Play");
    startRoutine("Play", PlayRoutine());
}

Routine VideoOverlay::PlayRoutine() {
    // The host reports loading around the wait, as a real advertising SDK does.
    host->loading(true);
    video_panel->setActive(false);
    co_await WaitForSecondsRealtime{kLoadSeconds};
    host->loading(false);
    video_panel->setActive(true);
    double end = world().time().unscaledTime() + kVideoSeconds;
    while (playing_) {
        double left = end - world().time().unscaledTime();
        if (left <= 0) {
            finish(true);
            co_return;
        }
        // Rounding up makes 2.4 s left read as 3; 0 is not shown, because left <= 0 has already
        // returned.
        txt_countdown->text = std::to_string(static_cast<int>(std::ceil(left))) + " 秒后获得奖励";
        co_await WaitForNextFrame{};
    }
}

void VideoOverlay::finish(bool watched) {
    // A second call, such as a late skip, stops here, so the host hears of a video's end once.
    if (!playing_) return;
    playing_ = false;
    video_panel->setActive(false);
    if (!ad_panel->activeSelf()) gameObject().setActive(false);
    host->finishVideo(watched);
}

void VideoOverlay::showInterstitial() {
    gameObject().setActive(true);
    // The advertisement shows only its own panel: the video's skip control does nothing
    // unless a video plays.
    if (!playing_) video_panel->setActive(false);
    ad_panel->setActive(true);
    btn_ad_close->setActive(false);
    stopRoutine("Ad");
    startRoutine("Ad", AdRoutine());
}

Routine VideoOverlay::AdRoutine() {
    co_await WaitForSecondsRealtime{1.0f};
    btn_ad_close->setActive(true);
}

void VideoOverlay::btnAdClose() {
    ad_panel->setActive(false);
    if (!playing_) gameObject().setActive(false);
}

}  // namespace xh
