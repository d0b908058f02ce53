/*
 * Plays the bomb clip once, hits enemies as they enter the trigger, and destroys its object when
 * that clip completes.
 */
#include "Scripts/battle/EfxBomb.h"

#include "Scripts/battle/EnemyGame.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"

namespace xh {

void EfxBomb::init() {
    SkeletonAnimation* anim = efx_bomb.get();
    anim->play("efx_bomb", false);
    Ref<EfxBomb> self(this);
    anim->onComplete.push_back([self](const std::string& clip) {
        if (self) self->onClip(clip);
    });
}

void EfxBomb::onTriggerEnter2D(Collider2D& other) {
    if (!other.gameObject().compareTag("enemy_body")) return;
    // The touched collider may sit below the enemy's own object, so the component is searched for
    // up through the parents.
    if (EnemyGame* enemy = other.gameObject().getComponentInParent<EnemyGame>()) enemy->addHit(bomb_atk, 0);
}

void EfxBomb::onClip(const std::string& clip) {
    if (clip == "efx_bomb") world().destroy(&gameObject());
}

}  // namespace xh
