// Down the mountain: the story's news.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_XiaShan : public Component {
public:
    void show();
    void btnClose();

};

}  // namespace xh
