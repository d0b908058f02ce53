// The battle result: the coins collected, the five-fold video, confirm.
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class UI_End : public Component {
public:
    void show();
    void btnClose();
    // The five-fold video was watched.
    void videoSuccess() {}
};

}  // namespace xh
