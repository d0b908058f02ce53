// The bomb of skill 2: hits every enemy that touches it once per contact while its clip plays.
#pragma once
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class SkeletonAnimation;
class Collider2D;

class EfxBomb : public Component {
public:
    Ref<SkeletonAnimation> efx_bomb;
    int32_t bomb_atk = 0;
    void checkWiring(Wiring& w) const override { w.require("efx_bomb", efx_bomb); }

    void init();
    void onTriggerEnter2D(Collider2D& other) override;

private:
    void onClip(const std::string& clip);
};

}  // namespace xh
