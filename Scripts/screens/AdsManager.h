// The game's side of advertisements: remembers what a rewarded video is for, asks the host to
// play it, and hands the reward to the right screen when the host reports success.
#pragma once
#include <string>

#include "_All/Scripts/SingletonBehaviour.h"

namespace xh {

class AdsManager : public SingletonBehaviour<AdsManager> {
public:
    int32_t video_index = 0;

    void awake() override;

    void showInser();
    void ShowRewardVideo(int32_t index);

    // Host callbacks.
    void videoSuccess();
    void videoFail() {}
    void showLoad();
    void hideLoad();
    // Delivers a host callback by its name; unknown names are ignored.
    void receive(const std::string& callback);
    // A rewarded video was asked for and its success has not been granted yet.
    bool videoRequested() const { return video_requested; }

private:
    bool video_requested = false;
};

}  // namespace xh
