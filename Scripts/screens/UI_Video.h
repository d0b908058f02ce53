// The rewarded-video confirmation dialog: says what the video gives and starts it on request.
#pragma once
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Text;

class UI_Video : public Component {
public:
    Ref<Text> txt_video;
    void checkWiring(Wiring& w) const override { w.require("txt_video", txt_video); }
    int32_t video_index = 0;

    void show(int32_t t_index, std::function<void()> action);
    // 1 watches the video (the dialog stays open), 0 closes.
    void btnVideo(int index);
    void videoSuccess();

    // The dialog's message for a reward kind, or null for kinds without one.
    static const char* messageFor(int32_t kind);

private:
    std::function<void()> video_action;
};

}  // namespace xh
