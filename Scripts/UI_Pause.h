// The pause screen: go on with the battle, or leave it without result or reward.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Pause : public Component {
public:
    void show();
    void btnContinue();
    void btnExit();
};

}  // namespace xh
