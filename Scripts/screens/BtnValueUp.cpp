/*
 * Runs a training countdown in whole seconds. dealUI derives the duration from the value's level
 * and fills the texts, btnPress starts the run, and fixedUpdate counts it down and calls makeOver
 * at zero. upOver leaves current_time at 0, so dealUI has to run again before the next press gets
 * a full countdown.
 */
#include "Scripts/screens/BtnValueUp.h"

#include "Scripts/core/App.h"
#include "Scripts/screens/UI_ValueUp.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace xh {

void BtnValueUp::init() {
    img_lan->setActive(false);
    level_up_state = 0;
    dealUI();
}

void BtnValueUp::dealUI() {
    const int32_t level = App::getValueUpLv(btn_index);
    // Level 0 takes 10 seconds and level 2 takes 30.
    need_time = 10 * (level + 1);
    current_time = need_time;
    counter_steps = 0;
    const std::string name = App::getValueName(btn_index);
    txt_add->text = name + "+1";
    txt_time->text = "耗时" + std::to_string(need_time) + "秒";
    txt_value->text = "当前" + name + ": " + std::to_string(App::getBaseValue(btn_index));
    dealTime();
}

void BtnValueUp::dealTime() {
    if (need_time > 0) img_time->fillAmount = static_cast<float>(current_time) / static_cast<float>(need_time);
}

void BtnValueUp::btnPress() {
    img_lan->setActive(true);
    level_up_state = 1;
    if (App* app = App::Instance()) app->ui_value_up->makeUp();
    dealTime();
}

void BtnValueUp::fixedUpdate() {
    if (level_up_state != 1) return;
    // Whole steps are counted: fifty 0.02 s steps summed as floats fall just short of 1.0,
    // which would make every second of the chore last 51 steps.
    if (++counter_steps < kStepsPerSecond) return;
    current_time -= 1;
    counter_steps = 0;
    dealTime();
    // The state stays 1 here; until upOver or init clears it, makeOver is called again after each
    // further second.
    if (current_time <= 0)
        if (App* app = App::Instance()) app->ui_value_up->makeOver();
}

void BtnValueUp::upOver() {
    img_lan->setActive(false);
    level_up_state = 0;
    current_time = 0;
    counter_steps = 0;
}

}  // namespace xh
