/*
 * Arms the blades once in init(), then turns their layer in fixed steps until the time is up.
 */
#include "Scripts/battle/EfxDaoZhen.h"

#include "Scripts/battle/BulletGame.h"
#include "Scripts/core/App.h"
#include "platform/core/World.h"

namespace xh {

void EfxDaoZhen::init() {
    for (auto& blade : sp_bullet) {
        blade->init(true);
        // Copied once, so later changes to base_atk_add do not reach blades already out.
        blade->bullet_atk = App::base_atk_add;
    }
    efx_state = 0;
    counter_state = 0;
}

void EfxDaoZhen::fixedUpdate() {
    if (efx_state != 0) return;
    // Ten degrees a step, whatever the step length.
    angle_dao += 10;
    dao_layer->transform().setLocalRotation(angle_dao);
    counter_state += world().time().fixedDeltaTime();
    // Strictly more than 1: with steps of 0.25, the fifth ends it.
    if (counter_state > 1) {
        efx_state = 1;
        counter_state = 0;
        world().destroy(&gameObject());
    }
}

}  // namespace xh
