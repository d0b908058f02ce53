// The blade ring of skill 1: its blades (hero projectiles) spin for one second, then go.
#pragma once
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class BulletGame;

class EfxDaoZhen : public Component {
public:
    std::vector<Ref<BulletGame>> sp_bullet;
    Ref<GameObject> dao_layer;  // carries the blades and spins
    void checkWiring(Wiring& w) const override {
        w.require("sp_bullet", sp_bullet);
        w.require("dao_layer", dao_layer);
    }

    void init();
    void fixedUpdate() override;

    float angle() const { return angle_dao; }

private:
    int32_t efx_state = 0;
    float counter_state = 0;
    float angle_dao = 0;
};

}  // namespace xh
