// The one-time battle tutorial; pauses the game while it is up.
#pragma once
#include "Scripts/screens/PausingPanel.h"

namespace xh {

class UI_Teach : public PausingPanel {
public:
    void btnClose();
};

}  // namespace xh
