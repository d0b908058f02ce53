#include "Scripts/screens/UI_ValueUp.h"

#include "Scripts/core/App.h"
#include "Scripts/screens/BtnValueUp.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_TS.h"
#include "Scripts/screens/UI_Video.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

namespace xh {

namespace {
void setShown(const Ref<GameObject>& go, bool on) {
    go->setActive(on);
}
bool shown(const Ref<GameObject>& go) {
    return go->activeSelf();
}
}  // namespace

void UI_ValueUp::show() {
    gameObject().setActive(true);
    setShown(make_layer, false);
    setShown(end_layer, false);
    setShown(ts_layer, false);
    for (auto& b : btn_value_up) b->init();
}

void UI_ValueUp::makeUp() {
    ++chore_run_;
    setShown(make_layer, true);
}

bool UI_ValueUp::choreRunning() const {
    for (const auto& b : btn_value_up)
        if (b->level_up_state == 1) return true;
    return false;
}

void UI_ValueUp::makeOver() {
    // A chore ends once: a video's late success for a chore that already ended by itself
    // (and was collected) must not open its result again.
    if (!choreRunning()) return;
    setShown(make_layer, false);
    for (size_t i = 0; i < btn_value_up.size(); ++i) {
        BtnValueUp* b = btn_value_up[i].get();
        if (b->level_up_state != 1) continue;
        make_up_index = static_cast<int32_t>(i);
        b->upOver();
    }
    dealEnd();
}

void UI_ValueUp::dealEnd() {
    img_end->transform().setLocalScale({0.1f, 0.1f, 0.1f});
    scaleTo(img_end, {1.2f, 1.2f, 1.2f}, 0.2f).setEase(Ease::OutBack);
    add_value = 1;
    setShown(end_layer, true);
    setShown(btn_end_video, true);
    txt_end[0]->text = "完成 " + str_make_name[static_cast<size_t>(make_up_index)];
    dealEndValue();
    App* app = App::Instance();
    if (app) app->ui_video->gameObject().setActive(false);
    setShown(ts_layer, false);
}

void UI_ValueUp::dealEndValue() {
    txt_end[1]->text = App::getValueName(make_up_index) + " +" + std::to_string(add_value);
}

void UI_ValueUp::btnMake(int index) {
    App* app = App::Instance();
    if (!app) return;
    if (index == 0) {
        if (App::total_money() < 200) {
            app->ui_ts->show("元宝不足");
            return;
        }
        app->AddMoney(-200, [] {
            if (App* a = App::Instance()) a->ui_main->dealMoney();
        });
        makeOver();
        return;
    }
    // The video answers later, perhaps after this chore ended by itself and another began:
    // it finishes only the run it was asked for.
    Ref<UI_ValueUp> self = this;
    const int32_t run = chore_run_;
    app->ui_video->show(100, [self, run] {
        if (self && self->chore_run_ == run) self->makeOver();
    });
}

void UI_ValueUp::btnEnd(int index) {
    if (index == 0) {
        App::ProfileAction reward;  // the value and the chore's level, stored together
        App::setBaseValue(make_up_index, App::getBaseValue(make_up_index) + add_value);
        App::setValueUpLv(make_up_index, App::getValueUpLv(make_up_index) + 1);
        setShown(end_layer, false);
        for (auto& b : btn_value_up) b->init();
    } else if (index == 1) {
        App* app = App::Instance();
        if (!app) return;
        // Doubles only the result still waiting, not one collected meanwhile or a later one.
        Ref<UI_ValueUp> self = this;
        const int32_t run = chore_run_;
        app->ui_video->show(101, [self, run] {
            if (!self || self->chore_run_ != run || !shown(self->end_layer)) return;
            setShown(self->btn_end_video, false);
            self->add_value <<= 1;
            self->dealEndValue();
        });
    }
}

void UI_ValueUp::btnTS(int index) {
    if (index == 1)
        setShown(ts_layer, false);
    else if (index == 0)
        gameObject().setActive(false);
}

void UI_ValueUp::btnClose() {
    if (shown(make_layer)) {
        ask("杂务尚未完成，现在离开将前功尽弃。\n确定要离开吗？", "继续修炼");
    } else if (shown(end_layer)) {
        // Leaving over the result forfeits the reward, so one tap on its close control asks.
        ask("奖励尚未领取，现在离开将失去奖励。\n确定要离开吗？", "返回");
    } else {
        gameObject().setActive(false);
    }
}

void UI_ValueUp::ask(const char* question, const char* stay) {
    txt_ts->text = question;
    txt_ts_stay->text = stay;
    setShown(ts_layer, true);
}

}  // namespace xh
