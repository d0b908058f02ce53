// A one-shot effect: plays one clip and removes itself; the spawn effect then creates its
// enemy and the death effect asks for the win check.
#pragma once
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class SkeletonAnimation;

class Efx : public Component {
public:
    Ref<SkeletonAnimation> sp_efx;
    std::string str_efx;
    int32_t born_index = 0;
    void checkWiring(Wiring& w) const override { w.require("sp_efx", sp_efx); }

    void init();

private:
    void onClip(const std::string& clip);
    bool listening = false;
};

}  // namespace xh
