// The lock of skill 6: lasts a little over two seconds; what it does in play comes from its
// template (a slowing zone).
#pragma once
#include "platform/core/GameObject.h"

namespace xh {

class EfxSuo : public Component {
public:
    void init();
    void fixedUpdate() override;

private:
    int32_t efx_state = 0;
    float counter_state = 0;
};

}  // namespace xh
