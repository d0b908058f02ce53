/*
 * Shows the equipment screen and raises the selected item's value. Selecting a row copies its cap,
 * price, video gain and value index from the equipment table into members. Both ways of paying,
 * coins at once or a video's callback, end in the same capped raise, which then redraws the panel
 * so that its figures and buttons follow the new value.
 */
#include "Scripts/screens/UI_Equip.h"

#include <algorithm>

#include "Scripts/core/App.h"
#include "Scripts/core/CsvManager.h"
#include "Scripts/screens/UI_Main.h"
#include "Scripts/screens/UI_TS.h"
#include "Scripts/screens/UI_Video.h"
#include "platform/ui/Text.h"

namespace xh {

namespace {
void notice(const std::string& s) {
    if (App* app = App::Instance()) app->ui_ts->show(s);
}
}  // namespace

void UI_Equip::show() {
    gameObject().setActive(true);
    info_layer->setActive(false);
    select_index = -1;
    dealEquip();
}

void UI_Equip::btnEquip(int index) {
    select_index = index;
    dealEquip();
}

void UI_Equip::dealEquip() {
    for (size_t i = 0; i < img_equip.size(); ++i) {
        if (GameObject* mark = img_equip[i]->findChild("img_select")) {
            mark->setActive(false);
            if (static_cast<int32_t>(i) == select_index) mark->setActive(true);
        }
    }
    // Without a selection there is no table row to read, so only the marks are cleared; show
    // relies on this to open with the details hidden.
    if (select_index < 0) return;
    CsvManager* csv = CsvManager::Instance();
    if (!csv) return;
    const CsvTable& t = csv->equip_data;
    const int row = select_index;
    max_value = cellInt(t, 2, row);
    need_money = cellInt(t, 3, row);
    video_add_num = cellInt(t, 4, row);
    value_index = cellInt(t, 5, row);

    info_layer->setActive(true);
    txt_name->text = t.cell(1, row);
    txt_value->text = "(" + t.cell(0, row) + ": " + std::to_string(App::getBaseValue(select_index + 4)) + ")";
    txt_money->text = std::to_string(need_money);
    txt_video->text = "提升" + std::to_string(video_add_num) + "点";

    // With a cap of 50, a value of 49 still offers both buttons and the text of column 6; at 50
    // the buttons go and column 7 is shown.
    const bool below_cap = App::getBaseValue(value_index) < max_value;
    txt_info->text = t.cell(below_cap ? 6 : 7, row);
    for (auto& b : btn_up) b->setActive(below_cap);
}

void UI_Equip::btnUp(int index) {
    App* app = App::Instance();
    if (!app) return;
    if (index == 0) {
        if (App::total_money() < need_money) return notice("元宝不足");
        App::ProfileAction purchase;  // the coins and the value they buy, stored together
        app->AddMoney(-need_money, [] {
            if (App* a = App::Instance()) a->ui_main->dealMoney();
        });
        makeUpSuccess(1);
    } else if (index == 1) {
        Ref<UI_Equip> self = this;
        app->ui_video->show(102, [self] {
            App::ProfileAction reward;
            if (self) self->makeUpSuccess(self->video_add_num);
        });
    }
}

void UI_Equip::makeUpSuccess(int t_add) {
    // The notice tells what was gained: a gain cut by the cap is shown cut, and a value already
    // over its cap (raised elsewhere) is never lowered by an upgrade.
    const int32_t before = App::getBaseValue(value_index);
    // With a cap of 50, a value of 48 and a gain of 5 end at 50 and the notice says +2; a value of
    // 55 stays 55 and the notice says +0.
    const int32_t after = std::max(before, std::min(max_value, before + t_add));
    App::setBaseValue(value_index, after);
    notice(App::getValueName(value_index) + " +" + std::to_string(after - before));
    dealEquip();
}

void UI_Equip::btnClose() {
    gameObject().setActive(false);
}

}  // namespace xh
