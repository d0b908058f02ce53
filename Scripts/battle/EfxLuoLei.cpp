/*
 * Starts the clip and deals the damage within init(); the clip's completion only removes the
 * object.
 */
#include "Scripts/battle/EfxLuoLei.h"

#include "Scripts/battle/EnemyGame.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/World.h"

namespace xh {

// With a null target, or one with no EnemyGame found, no hit is dealt but the clip still plays.
void EfxLuoLei::init(GameObject* t_sp, int32_t t_atk) {
    sp_efx->play(str_efx, false);
    Ref<EfxLuoLei> self(this);
    sp_efx->onComplete.push_back([self](const std::string& clip) {
        if (self) self->onClip(clip);
    });
    // The strike does not wait for the picture.
    if (t_sp)
        if (EnemyGame* enemy = t_sp->getComponentInParent<EnemyGame>()) enemy->addHit(t_atk, 0);
}

void EfxLuoLei::onClip(const std::string& clip) {
    if (clip == "fz_efx1") world().destroy(&gameObject());
}

}  // namespace xh
