// The title screen: sound switch and the start control.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class UI_Cover : public Component {
public:
    Ref<GameObject> btn_set_on;
    Ref<GameObject> btn_set_off;
    void checkWiring(Wiring& w) const override {
        w.require("btn_set_on", btn_set_on);
        w.require("btn_set_off", btn_set_off);
    }

    void show();
    void dealSet();
    void btnSet(int index);
    void btnStart();
};

}  // namespace xh
