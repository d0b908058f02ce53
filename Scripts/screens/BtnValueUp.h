// One chore of the training screen: its duration, the value it raises and its countdown.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Wiring.h"

namespace xh {

class Image;
class Text;

class BtnValueUp : public Component {
public:
    static constexpr int32_t kStepsPerSecond = Time::stepsIn(1.0f);

    int32_t btn_index = 0;  // the chore's position, also the value index it raises
    Ref<GameObject> img_lan;
    Ref<Text> txt_value;
    Ref<Text> txt_add;
    Ref<Text> txt_time;
    Ref<Image> img_time;
    void checkWiring(Wiring& w) const override {
        w.require("img_lan", img_lan);
        w.require("txt_value", txt_value);
        w.require("txt_add", txt_add);
        w.require("txt_time", txt_time);
        w.require("img_time", img_time);
    }
    int32_t level_up_state = 0;  // 0 idle, 1 running

    void init();
    void dealUI();
    void dealTime();
    void btnPress();
    void fixedUpdate() override;
    void upOver();

    int32_t needTime() const { return need_time; }
    int32_t currentTime() const { return current_time; }

private:
    int32_t need_time = 10;
    int32_t current_time = 10;
    // Fixed steps counted towards the next second of the countdown.
    int32_t counter_steps = 0;
};

}  // namespace xh
