// The desktop's stand-in for advertisements: a rewarded "video" that plays for 3 seconds with
// a countdown and a skip control, and a short closable interstitial. Runs on unscaled time, so
// it also plays over paused screens.
#pragma once
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Text;
class NativeHost;

class VideoOverlay : public Component {
public:
    static constexpr float kVideoSeconds = 3.0f;
    static constexpr float kLoadSeconds = 0.4f;

    Ref<GameObject> video_panel;
    Ref<GameObject> ad_panel;
    Ref<Text> txt_countdown;
    Ref<GameObject> btn_ad_close;
    NativeHost* host = nullptr;
    void checkWiring(Wiring& w) const override {
        w.require("video_panel", video_panel);
        w.require("ad_panel", ad_panel);
        w.require("txt_countdown", txt_countdown);
        w.require("btn_ad_close", btn_ad_close);
        w.require("host", host);
    }

    void playVideo(int videoIndex);
    void showInterstitial();
    // Ends the video now: watched (true) or skipped (false).
    void finish(bool watched);
    void btnSkip() { finish(false); }
    void btnAdClose();
    bool videoPlaying() const { return playing_; }

private:
    Routine PlayRoutine();
    Routine AdRoutine();
    bool playing_ = false;
};

}  // namespace xh
