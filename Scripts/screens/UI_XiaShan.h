// Down the mountain: a two-second trip that brings the news, and the news move the story on.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Wiring.h"

namespace xh {

class UI_XiaShan : public Component {
public:
    Ref<GameObject> ts_layer;  // the waiting layer shown during the trip
    void checkWiring(Wiring& w) const override { w.require("ts_layer", ts_layer); }

    void show();
    // 0 sets off down the mountain; 1 asks to join the academy.
    void btnPress(int index);
    void fixedUpdate() override;
    // The news for the current story stage; the only place the stage moves.
    void makeMessage();
    void btnClose();

    // Time the waiting layer has been shown, in seconds.
    float counterTs() const { return static_cast<float>(counter_steps) * Time::kFixedDeltaTime; }

private:
    static constexpr int32_t kTripSteps = Time::stepsIn(2.0f);
    int32_t counter_steps = 0;
};

}  // namespace xh
