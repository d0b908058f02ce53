// The status sheet with the hero's values.
#pragma once
#include <array>

#include "platform/core/GameObject.h"

namespace xh {

class Text;

class UI_Role : public Component {
public:
    std::array<Ref<Text>, 6> txt_value;
    Ref<Text> txt_hp;
    Ref<Text> txt_mp;

    void show();
    void btnClose();
};

}  // namespace xh
