// The thunder of skill 5: strikes its enemy at once, then plays out and goes.
#pragma once
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class SkeletonAnimation;

class EfxLuoLei : public Component {
public:
    Ref<SkeletonAnimation> sp_efx;
    std::string str_efx;  // the removal waits for the clip "fz_efx1"
    void checkWiring(Wiring& w) const override { w.require("sp_efx", sp_efx); }

    void init(GameObject* t_sp, int32_t t_atk);

private:
    void onClip(const std::string& clip);
};

}  // namespace xh
