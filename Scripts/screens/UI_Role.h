// The status sheet with the hero's values.
#pragma once
#include <array>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Text;

class UI_Role : public Component {
public:
    // Filled in order with base values 2 to 7, so element 0 shows value 2.
    std::array<Ref<Text>, 6> txt_value;
    // Base value 0, as a bare number without a caption.
    Ref<Text> txt_hp;
    Ref<Text> txt_mp;
    void checkWiring(Wiring& w) const override {
        w.require("txt_value", txt_value);
        w.require("txt_hp", txt_hp);
        w.require("txt_mp", txt_mp);
    }

    void show();
    void btnClose();
};

}  // namespace xh
