#include "Scripts/screens/AdsManager.h"

#include "Scripts/core/App.h"
#include "Scripts/screens/UI_End.h"
#include "Scripts/screens/UI_Relive.h"
#include "Scripts/screens/UI_Video.h"
#include "platform/host/NativeHost.h"

namespace xh {

void AdsManager::awake() {
    SingletonBehaviour<AdsManager>::awake();
    if (Instance() != this) return;
    // Callbacks from the host arrive here, on the main thread, at the start of a frame.
    Ref<AdsManager> self = this;
    HostMailbox::of(world()).setReceiver([self](const std::string& name) {
        if (self) self->receive(name);
    });
}

void AdsManager::receive(const std::string& callback) {
    if (callback == "videoSuccess")
        videoSuccess();
    else if (callback == "videoFail")
        videoFail();
    else if (callback == "showLoad")
        showLoad();
    else if (callback == "hideLoad")
        hideLoad();
}

void AdsManager::showInser() {
    if (NativeHost* host = App::host()) host->ShowInterstitialAD();
}

void AdsManager::ShowRewardVideo(int32_t index) {
    video_index = index;
    video_requested = true;
    if (NativeHost* host = App::host()) host->showRewardVideoAD(index);
}

void AdsManager::videoSuccess() {
    // One reward per request: an advertising SDK may report a success twice, and a success
    // nobody asked for grants nothing. Either would otherwise run the stored reward again.
    if (!video_requested) return;
    video_requested = false;
    App* app = App::Instance();
    if (!app) return;
    if (video_index == 11) {
        app->ui_relive->videoSuccess();
    } else if (video_index == 10) {
        app->ui_end->videoSuccess();
    } else {
        app->ui_video->videoSuccess();
    }
}

void AdsManager::showLoad() {
    if (App* app = App::Instance()) app->ui_load->setActive(true);
}

void AdsManager::hideLoad() {
    if (App* app = App::Instance()) app->ui_load->setActive(false);
}

}  // namespace xh
