// Equipment: each item raises one value by 1 for currency, or by its video amount, up to a cap
// from the equipment table.
#pragma once
#include <array>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Text;

class UI_Equip : public Component {
public:
    std::vector<Ref<GameObject>> img_equip;  // one per table row; each has a child "img_select"
    Ref<GameObject> info_layer;
    Ref<Text> txt_name;
    Ref<Text> txt_info;
    Ref<Text> txt_value;
    Ref<Text> txt_money;
    Ref<Text> txt_video;
    std::array<Ref<GameObject>, 2> btn_up;  // pay, video
    void checkWiring(Wiring& w) const override {
        w.require("img_equip", img_equip);
        w.require("info_layer", info_layer);
        w.require("txt_name", txt_name);
        w.require("txt_info", txt_info);
        w.require("txt_value", txt_value);
        w.require("txt_money", txt_money);
        w.require("txt_video", txt_video);
        w.require("btn_up", btn_up);
    }

    void show();
    void btnEquip(int index);
    void dealEquip();
    // 0 pays, 1 watches a video.
    void btnUp(int index);
    void makeUpSuccess(int t_add);
    void btnClose();

    int32_t selectIndex() const { return select_index; }

private:
    int32_t select_index = -1;
    int32_t max_value = 0;
    int32_t need_money = 0;
    int32_t video_add_num = 0;
    int32_t value_index = 0;
};

}  // namespace xh
