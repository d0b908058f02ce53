// The practice room: endless battles.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Lian : public Component {
public:
    void show();
    void btnClose();

};

}  // namespace xh
