// The skills screen: learning the nine skills level by level.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Skill : public Component {
public:
    void show();
    void btnClose();

};

}  // namespace xh
