// The pause screen over a battle.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Pause : public Component {
public:
    void show();
    void btnClose();

};

}  // namespace xh
