// A level button of the hall: starts its story battle and marks the level once complete.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class ImgGK : public Component {
public:
    int32_t gk_index = 0;  // the story battle this button starts
    Ref<GameObject> img_complete;
    void checkWiring(Wiring& w) const override { w.require("img_complete", img_complete); }

    void init();
    void btnGK();
};

}  // namespace xh
