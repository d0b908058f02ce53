// The equipment screen: upgrades for currency or a video.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Equip : public Component {
public:
    void show();
    void btnClose();

};

}  // namespace xh
