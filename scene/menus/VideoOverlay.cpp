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
    if (ad_panel) ad_panel->setActive(false);
    stopRoutine("Play");
    startRoutine("Play", PlayRoutine());
}

Routine VideoOverlay::PlayRoutine() {
    // The host reports loading around the wait, as a real advertising SDK does.
    if (host) host->loading(true);
    if (video_panel) video_panel->setActive(false);
    co_await WaitForSecondsRealtime{kLoadSeconds};
    if (host) host->loading(false);
    if (video_panel) video_panel->setActive(true);
    double end = world().time().unscaledTime() + kVideoSeconds;
    while (playing_) {
        double left = end - world().time().unscaledTime();
        if (left <= 0) {
            finish(true);
            co_return;
        }
        if (txt_countdown) txt_countdown->text = std::to_string(static_cast<int>(std::ceil(left))) + " 秒后获得奖励";
        co_await WaitForNextFrame{};
    }
}

void VideoOverlay::finish(bool watched) {
    if (!playing_) return;
    playing_ = false;
    if (video_panel) video_panel->setActive(false);
    if (!ad_panel || !ad_panel->activeSelf()) gameObject().setActive(false);
    if (host) host->finishVideo(watched);
}

void VideoOverlay::showInterstitial() {
    gameObject().setActive(true);
    // The advertisement shows only its own panel: the video's skip control does nothing
    // unless a video plays.
    if (video_panel && !playing_) video_panel->setActive(false);
    if (ad_panel) ad_panel->setActive(true);
    if (btn_ad_close) btn_ad_close->setActive(false);
    stopRoutine("Ad");
    startRoutine("Ad", AdRoutine());
}

Routine VideoOverlay::AdRoutine() {
    co_await WaitForSecondsRealtime{1.0f};
    if (btn_ad_close) btn_ad_close->setActive(true);
}

void VideoOverlay::btnAdClose() {
    if (ad_panel) ad_panel->setActive(false);
    if (!playing_) gameObject().setActive(false);
}

}  // namespace xh
