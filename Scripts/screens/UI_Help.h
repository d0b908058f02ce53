// The one-time help over the hub; pauses the game while it is up.
#pragma once
#include "Scripts/screens/PausingPanel.h"

namespace xh {

class UI_Help : public PausingPanel {
public:
    void btnClose();
};

}  // namespace xh
