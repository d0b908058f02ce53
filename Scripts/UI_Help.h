// The one-time help over the hub; pauses the game while it is up.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Help : public Component {
public:
    void show();
    void btnClose();
};

}  // namespace xh
