// Equipment: each item raises one value by 1 for currency, or by its video amount, up to a cap
// from the equipment table.
#pragma once
#include <array>
#include <vector>

#include "platform/core/GameObject.h"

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
