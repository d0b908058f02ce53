// Settings shared by a whole subtree: its alpha multiplies everything drawn below it, and it
// can let the pointer through or make every button inside it inert. Fade it with fadeTo().
#pragma once
#include <algorithm>

#include "platform/core/Component.h"

namespace xh {

class CanvasGroup : public Component {
public:
    bool blocksRaycasts = true;  // false: the subtree neither takes nor stops the pointer
    bool interactable = true;    // false: buttons inside still stop the pointer but do nothing

    float alpha() const { return alpha_; }
    void setAlpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }

private:
    float alpha_ = 1;
};

}  // namespace xh
