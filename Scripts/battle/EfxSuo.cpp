/*
 * Counts fixed time from init() and destroys its object once past the limit.
 */
#include "Scripts/battle/EfxSuo.h"

#include "platform/core/World.h"

namespace xh {

void EfxSuo::init() {
    efx_state = 0;
    counter_state = 0;
}

void EfxSuo::fixedUpdate() {
    if (efx_state != 0) return;
    counter_state += world().time().fixedDeltaTime();
    // With steps of 0.5, the fifth ends it.
    if (counter_state > 2) {
        efx_state = 1;
        counter_state = 0;
        world().destroy(&gameObject());
    }
}

}  // namespace xh
