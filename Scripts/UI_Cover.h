// The title screen: sound switch and the start control.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_Cover : public Component {
public:
    Ref<GameObject> btn_set_on;
    Ref<GameObject> btn_set_off;

    void show();
    void dealSet();
    void btnSet(int index);
    void btnStart();
};

}  // namespace xh
