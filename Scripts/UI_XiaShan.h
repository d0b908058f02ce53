// Down the mountain: a two-second trip that brings the news, and the news move the story on.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_XiaShan : public Component {
public:
    Ref<GameObject> ts_layer;  // the waiting layer shown during the trip

    void show();
    // 0 sets off down the mountain; 1 asks to join the academy.
    void btnPress(int index);
    void fixedUpdate() override;
    // The news for the current story stage; the only place the stage moves.
    void makeMessage();
    void btnClose();

    float counterTs() const { return counter_ts; }

private:
    float counter_ts = 0;
};

}  // namespace xh
