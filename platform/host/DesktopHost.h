// Stand-in for the phone's advertising host on the desktop: no SDK to start, and a rewarded
// video is "watched" by the in-game overlay, which reports how it ended through finishVideo.
#pragma once
#include <functional>

#include "platform/host/NativeHost.h"

namespace xh {

class DesktopHost : public NativeHost {
public:
    // Shows the player something in place of the advertisement. Without a presenter a video
    // counts as watched at once.
    void setVideoPresenter(VideoPresenter p) { presentVideo_ = std::move(p); }
    void setInterstitialPresenter(InterstitialPresenter p) { presentInterstitial_ = std::move(p); }
    void presentWith(VideoPresenter video, InterstitialPresenter interstitial) override {
        presentVideo_ = std::move(video);
        presentInterstitial_ = std::move(interstitial);
    }

protected:
    void doInitGameSDK() override {}
    void doShowInterstitialAD() override {
        if (presentInterstitial_) presentInterstitial_();
    }
    void doShowRewardVideoAD(int videoIndex) override {
        if (presentVideo_)
            presentVideo_(videoIndex);
        else
            finishVideo(true);
    }

private:
    VideoPresenter presentVideo_;
    InterstitialPresenter presentInterstitial_;
};

}  // namespace xh
