// The one-time battle tutorial; pauses the game while it is up.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Teach : public Component {
public:
    void show();
    void btnClose();
};

}  // namespace xh
