/*
 * Holds one pending reward while the player decides: show stores its kind and action, btnVideo(1)
 * passes the kind to AdsManager, and videoSuccess closes the dialog and runs the action.
 */
#include "Scripts/screens/UI_Video.h"

#include "Scripts/screens/AdsManager.h"
#include "platform/ui/Text.h"

namespace xh {

const char* UI_Video::messageFor(int32_t kind) {
    switch (kind) {
        case 100:
            return "观看完整视频，立即完成修炼项目？";
        case 101:
            return "观看完整视频，翻倍获得奖励？";
        case 102:
            return "观看完整视频，提升此属性？";
        case 103:
            return "观看完整视频，进入高级练功房？";
        case 104:
            return "观看完整视频，领悟此招式？";
        default:
            return nullptr;
    }
}

void UI_Video::show(int32_t t_index, std::function<void()> action) {
    gameObject().setActive(true);
    video_action = std::move(action);
    video_index = t_index;
    // A kind without a message, such as 105, leaves the text as it was.
    if (const char* msg = messageFor(t_index); msg) txt_video->text = msg;
}

void UI_Video::btnVideo(int index) {
    if (index == 1) {
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardVideo(video_index);
    } else if (index == 0) {
        gameObject().setActive(false);
    }
}

void UI_Video::videoSuccess() {
    gameObject().setActive(false);
    // Calling an empty std::function would throw, hence the test.
    if (video_action) video_action();
}

}  // namespace xh
