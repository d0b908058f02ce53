// The practice room: the endless practice battle, and its advanced variant behind a video.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Lian : public Component {
public:
    void show();
    // 0 the practice battle; 1 the advanced one, after a watched video.
    void btnPress(int index);
    void btnClose();
};

}  // namespace xh
