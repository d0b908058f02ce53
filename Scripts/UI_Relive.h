// The revival offer after the hero falls.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Relive : public Component {
public:
    void show();
    void btnClose();

};

}  // namespace xh
