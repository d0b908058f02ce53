// One row of the skills screen: a skill at one level, with its learn control or learnt mark.
#pragma once
#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Image;
class Text;

class ImgSkill : public Component {
public:
    int32_t skill_index = 0;  // a SkillId
    int32_t level_index = 0;  // 0..3, the level this row shows minus one
    Ref<Text> txt_name;
    Ref<Text> txt_info;
    Ref<Image> img_icon;
    Ref<Image> img_open;  // mark of a learnt level
    Ref<GameObject> btn_open;
    void checkWiring(Wiring& w) const override {
        w.require("txt_name", txt_name);
        w.require("txt_info", txt_info);
        w.require("img_icon", img_icon);
        w.require("img_open", img_open);
        w.require("btn_open", btn_open);
    }

    void init();
    void dealSkill();
    void btnOpen();
};

}  // namespace xh
