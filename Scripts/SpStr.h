// A floating text over the battlefield (notices such as a dodge): rises and goes like SpNum.
#pragma once
#include <string>

#include "platform/core/GameObject.h"

namespace xh {

class Text;

class SpStr : public Component {
public:
    Ref<Text> txt_num;

    // index 0 white, 1 yellow, others keep the template's colour.
    void init(const std::string& t_str, int32_t index);
    void moveOver();
};

}  // namespace xh
