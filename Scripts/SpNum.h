// A floating number over the battlefield (damage): rises one unit in half a second and goes.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class Text;

class SpNum : public Component {
public:
    Ref<Text> txt_num;

    // type 0 white, 1 yellow "+n", 10 green "+n", 11 the template's colour; others keep the template's text.
    void init(int32_t t_num, int32_t type);
    void moveOver();
};

}  // namespace xh
