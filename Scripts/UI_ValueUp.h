// Attribute training by timed chores.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_ValueUp : public Component {
public:
    void show();
    void btnClose();

};

}  // namespace xh
