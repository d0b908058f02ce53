// The pause screen: go on with the battle, or leave it without result or reward.
#pragma once
#include "Scripts/screens/PausingPanel.h"

namespace xh {

class UI_Pause : public PausingPanel {
public:
    void btnContinue();
    void btnExit();
};

}  // namespace xh
